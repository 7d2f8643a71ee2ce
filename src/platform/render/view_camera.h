#pragma once
// A camera ("ViewCamera"): perspective, looking along its object's +z. The scene's main camera is
// the one whose `main` field is set (World::mainCamera names its object).
#include "platform/core/component.h"

namespace cr {

class ViewCamera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool main = true;
};

}  // namespace cr
