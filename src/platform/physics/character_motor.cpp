/*
 * Turns a stored vertical speed into one controller move per step, then corrects that speed from
 * the contacts the move leaves. Setters only change stored state, which the next step reads. Set
 * the jump input before arming a launch, since arming without it is ignored. Speed, lift budget
 * and take-off timer carry over between steps.
 */
#include "platform/physics/character_motor.h"

#include <algorithm>
#include <cmath>

namespace cr::physics {

CharacterMotor::CharacterMotor(float gravity, const JumpSettings& jump) {
    setGravity(gravity);
    setJump(jump);
}

void CharacterMotor::setJumpInput(bool held) {
    jumpInput_ = held;
    if (!held) takeOffArmed_ = false;
}

void CharacterMotor::armLaunch() {
    if (!jumpInput_) return;
    takeOffArmed_ = true;
    takeOffLeft_ = kTakeOffWait;
}

void CharacterMotor::setGravity(float gravity) {
    if (std::isfinite(gravity)) gravity_ = std::max(gravity, 0.0f);
}

void CharacterMotor::setJump(const JumpSettings& jump) {
    const auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    jump_ = {jump.enabled, clean(jump.baseHeight), clean(jump.extraHeight)};
}

CollisionFlags CharacterMotor::step(CollisionWorld& world, CapsuleController& controller,
                                    float dt) {
    if (!controller.enabled() || !std::isfinite(dt) || dt <= 0.0f) return {};
    const float g = gravity_;

    // An armed take-off goes when another move has lifted the controller, or when it has waited
    // long enough; a plain launch needs the ground under the controller.
    bool canLaunch = controller.grounded();
    if (takeOffArmed_) {
        takeOffLeft_ -= dt;
        // The tolerance absorbs rounding: five 0.02 s steps should use up the 0.1 s wait, but a
        // tiny remainder could cost a sixth.
        canLaunch = !controller.grounded() || takeOffLeft_ <= 1e-6f;
        if (canLaunch) takeOffArmed_ = false;
    }
    bool launched = false;
    if (jumpInput_ && jump_.enabled && canLaunch && verticalSpeed_ <= 0.0f) {
        verticalSpeed_ = std::sqrt(2.0f * g * jump_.baseHeight);
        liftLeft_ = jump_.extraHeight;
        lifting_ = verticalSpeed_ > 0.0f && liftLeft_ > 0.0f;
        launched = true;
    }
    if (!jumpInput_ || verticalSpeed_ <= 0.0f) lifting_ = false;

    float rise = 0.0f;
    float freeTime = dt;
    if (lifting_ && !launched) {
        // Gravity stays off until the lift budget is spent, then acts for the rest of the step.
        const float heldTime = std::min(dt, liftLeft_ / verticalSpeed_);
        // The division above needs a positive speed, which lifting_ guarantees here. With default
        // settings the speed after launch is about 5.92, so 0.5 of lift lasts 0.084 s: four full
        // steps, then 0.004 s of the fifth.
        rise = verticalSpeed_ * heldTime;
        freeTime = dt - heldTime;
        liftLeft_ = heldTime < dt ? 0.0f : std::max(liftLeft_ - rise, 0.0f);
        if (liftLeft_ <= 0.0f) lifting_ = false;
    }
    // Uses the speed from before gravity, so it must precede the update below.
    rise += verticalSpeed_ * freeTime - 0.5f * g * freeTime * freeTime;
    verticalSpeed_ -= g * freeTime;

    const CollisionFlags flags = controller.move(world, {0.0f, rise, 0.0f});
    if (flags.above && verticalSpeed_ > 0.0f) {
        verticalSpeed_ = 0.0f;
        lifting_ = false;
    }
    // An upward speed is kept even if the controller still reports ground, so a launch is not
    // cancelled.
    if (controller.grounded() && verticalSpeed_ <= 0.0f) {
        verticalSpeed_ = -kGroundedSpeed;
        lifting_ = false;
    }
    return flags;
}

}  // namespace cr::physics
