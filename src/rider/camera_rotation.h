#pragma once
// The orbit camera: once enabled, turns the camera about the vertical line through the pivot at
// 10 degrees per second of game time.
#include <glm/vec3.hpp>

#include "platform/core/entity.h"

namespace game {

class CameraRotation : public cr::Component {
  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    cr::Ref<cr::Entity> _target;
    float _speedMod = 10.0f;
    glm::vec3 _point{0.0f};
};

}  // namespace game
