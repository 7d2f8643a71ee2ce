#pragma once
// The character motor ("CapsuleMotor"): moves the CapsuleBody on the same object in every fixed
// physics step by a velocity of its own, pulled down by its movement gravity, and jumps while its
// jump input is set. It is never given a walking direction.
//
// Scene fields: gravity, jumpEnabled, baseHeight, extraHeight.
//
// One fixed step (the rules are physics::CharacterMotor's, stepped with the fixed step of
// 0.02 s; the fields are read at every step, so a gravity changed at run time acts at once):
//  - Jump: with the input set, jumping enabled and the body grounded, the motor launches with
//    the speed that peaks baseHeight above the take-off under the current gravity; while the
//    input stays set after the launch step, gravity is held off until it has risen extraHeight
//    more. Holding the input through a landing launches again. An input set while the body
//    stands on the ground launches at the next step even if a per-frame move has lifted the body
//    before it, so the jump does not depend on where the press falls between fixed steps.
//  - Flight: gravity pulls the vertical speed down; each step is integrated exactly, so peaks
//    do not depend on the step. Hitting something above stops the rise.
//  - Landing: the first move that ends grounded while not rising drops the fall speed at once:
//    the vertical speed becomes a small downward speed (CharacterMotor::kGroundedSpeed, 1 unit/s).
//  - While grounded: every step keeps that small downward speed and moves the body down by it
//    (0.02 units a step), so the capsule keeps feeling the ground and stays grounded; the
//    controller's skin width keeps it from sinking in.
//  - While the body cannot move (disabled, inactive, no physics in the world) the motor does
//    nothing and keeps its speed.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/character_motor.h"

namespace cr {

class CapsuleBody;

class CapsuleMotor : public Component {
  public:
    float gravity = 10.0f;  // movement gravity, units per second squared (writable at run time)
    bool jumpEnabled = true;
    float baseHeight = 1.0f;   // height of a plain jump
    float extraHeight = 1.0f;  // further lift while the jump input stays set

    void setJumpInput(bool held);
    bool jumpInput() const;
    const glm::vec3& velocity() const;

    // The collision flags of the latest step that moved the body.
    const physics::CollisionFlags& lastFlags() const { return lastFlags_; }

  protected:
    void onFixedStep() override;

  private:
    physics::CharacterMotor motor_;
    Ref<CapsuleBody> body_;
    glm::vec3 velocity_{0.0f};
    physics::CollisionFlags lastFlags_;
};

}  // namespace cr
