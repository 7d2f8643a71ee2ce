#pragma once
// A camera ("ViewCamera"): perspective, looking along its object's +z. The scene's main camera is
// the one whose `main` field is set (World::mainCamera names its object): a main camera takes
// that slot when it is enabled and gives it up when it is disabled, to another enabled main
// camera if there is one.
//
// Scene fields: fieldOfView (vertical, degrees), nearClip, farClip (metres), main.
#include "platform/core/component.h"

namespace cr {

class ViewCamera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool main = true;

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
