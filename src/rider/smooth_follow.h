#pragma once
// The follow camera: keeps the camera `distance` behind the pivot, following its position rigidly
// while the camera's heading and height catch up smoothly.
#include "platform/core/entity.h"

namespace game {

class SmoothFollowCS : public cr::Component {
  public:
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    cr::Ref<cr::Entity> target;

    // The angle interpolation used for the heading: the short way round, except that a gap of
    // exactly 180 degrees turns clockwise. Not wrapped again.
    static float lerpAngle(float current, float wanted, float t);

  protected:
    void onBegin() override;
    void onLateFrame() override;
};

}  // namespace game
