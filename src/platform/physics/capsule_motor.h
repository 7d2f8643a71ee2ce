#pragma once
// The character motor ("CapsuleMotor"): moves the CapsuleBody on the same object in every fixed
// physics step by a velocity of its own, pulled down by its movement gravity, and jumps while its
// jump input is set. It is never given a walking direction.
//
// Scene fields: gravity, jumpEnabled, baseHeight, extraHeight.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace cr {

class CapsuleMotor : public Component {
  public:
    float gravity = 10.0f;  // movement gravity, units per second squared (writable at run time)
    bool jumpEnabled = true;
    float baseHeight = 1.0f;   // height of a plain jump
    float extraHeight = 1.0f;  // further lift while the jump input stays set

    void setJumpInput(bool held);
    bool jumpInput() const;
    const glm::vec3& velocity() const;
};

}  // namespace cr
