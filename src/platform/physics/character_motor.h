#pragma once
// Vertical motion for a CapsuleController: gravity, jumps and a held-jump lift. The lead steps it
// once per fixed physics step; it keeps its own velocity and moves the controller by it. It is
// never given a walking direction, so its horizontal velocity stays zero.
//
// Rules, in the order one step applies them:
//  - Launch: when the jump input is set, jumping is enabled, the controller is grounded and the
//    motor is not already rising, the vertical speed becomes sqrt(2 g h) for base height h under
//    the current gravity g: the speed whose free flight peaks exactly h above the take-off.
//    Holding the input through a landing launches again.
//  - Take-off: other moves of the same controller (a per-frame jump of its own) may lift it in
//    the frames around the moment the input is set, before or after the motor's next step. An
//    input set while the controller stood on the ground arms a take-off (armLaunch): the motor
//    then launches at its first step that finds the controller lifted off the ground by another
//    move, or at the step kTakeOffWait after arming when nothing lifts it. Until then it keeps to
//    the ground. So the motor's jump adds to a per-frame lift, whichever comes first and whatever
//    the frame rate, instead of rising alone and being pulled back down by the other mover.
//  - Lift: while the input stays set in the steps after the launch step and the motor is still
//    rising, gravity is suspended until the motor has risen extraHeight with gravity off (so an
//    input set for a single step is a plain jump to the base height). Free flight keeps
//    y + v^2 / (2 g) constant, so that rise raises the peak by exactly extraHeight: a held jump
//    peaks at base + extra, a shorter hold somewhere in between. Clearing the input ends the lift
//    for that jump; setting it again does not resume it.
//  - Gravity pulls the vertical speed down every step. Each step is integrated exactly for
//    constant acceleration (dy = v dt - g dt^2 / 2), so jump peaks do not depend on the step.
//  - Ceiling: a move that hits something above stops any upward speed and ends the lift.
//  - Ground: after a move that leaves the controller grounded while not rising, the vertical
//    speed is set to -kGroundedSpeed. That drops a landing's fall speed and keeps pushing the
//    capsule gently into the ground, so it feels the ground and stays grounded every step.
#include <glm/vec3.hpp>

#include "platform/physics/capsule_controller.h"

namespace cr::physics {

struct JumpSettings {
    bool enabled = true;
    float baseHeight = 1.0f;   // peak above take-off of a jump released at once
    float extraHeight = 0.5f;  // further peak height won by holding the input
};

class CharacterMotor {
  public:
    static constexpr float kStep = 0.02f;          // the fixed physics step, seconds
    static constexpr float kGroundedSpeed = 1.0f;  // downward speed kept on the ground, units/s
    static constexpr float kTakeOffWait = 0.1f;    // longest wait of an armed take-off, seconds

    explicit CharacterMotor(float gravity = 20.0f, const JumpSettings& jump = {});

    void setJumpInput(bool held);
    bool jumpInput() const { return jumpInput_; }
    // The input was set while the controller stood on the ground: arms a take-off (see above).
    // Does nothing without the input; clearing the input disarms it.
    void armLaunch();
    bool takeOffArmed() const { return takeOffArmed_; }

    // Strength of the downward pull, units/s^2. Negative values become 0 (no pull, and then a
    // launch has no speed); non-finite values are ignored.
    void setGravity(float gravity);
    float gravity() const { return gravity_; }

    // Non-finite or negative heights become 0.
    void setJump(const JumpSettings& jump);
    const JumpSettings& jump() const { return jump_; }

    glm::vec3 velocity() const { return {0.0f, verticalSpeed_, 0.0f}; }
    bool lifting() const { return lifting_; }

    // One physics step of `dt` seconds: applies the rules above and moves the controller.
    // Returns the move's collision flags. Does nothing (and returns no flags) when the controller
    // is disabled or dt is not a positive finite number.
    CollisionFlags step(CollisionWorld& world, CapsuleController& controller, float dt = kStep);

  private:
    JumpSettings jump_;
    float gravity_ = 20.0f;
    float verticalSpeed_ = 0.0f;
    float liftLeft_ = 0.0f;  // rise still allowed with gravity suspended
    bool jumpInput_ = false;
    bool takeOffArmed_ = false;
    float takeOffLeft_ = 0.0f;  // time an armed take-off still waits for another move's lift
    bool lifting_ = false;
};

}  // namespace cr::physics
