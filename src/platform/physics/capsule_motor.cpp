/*
 * Registers the motor's scene fields with their checks, and moves the body on the same entity once
 * per fixed step. A step finds the body, opens a move, hands the current field values to the
 * motor, steps it through the body's controller, then closes the move and copies the velocity out.
 * Jump input arrives between steps and may arm a launch for the next one.
 */
#include "platform/physics/capsule_motor.h"

#include "platform/core/component_type.h"
#include "platform/core/entity.h"
#include "platform/core/game_clock.h"
#include "platform/physics/capsule_body.h"

namespace cr {

namespace {
const ComponentDeclaration<CapsuleMotor> kDeclaration("CapsuleMotor", [](auto& d) {
    d.field("gravity", &CapsuleMotor::gravity);
    d.field("jumpEnabled", &CapsuleMotor::jumpEnabled);
    d.field("baseHeight", &CapsuleMotor::baseHeight);
    d.field("extraHeight", &CapsuleMotor::extraHeight);
    // Written as a >= test so that a NaN fails as well; zero passes.
    d.expect("gravity is not negative", [](const CapsuleMotor& m) { return m.gravity >= 0.0f; });
    d.expect("baseHeight and extraHeight are not negative",
             [](const CapsuleMotor& m) { return m.baseHeight >= 0.0f && m.extraHeight >= 0.0f; });
    d.expect("sits beside a CapsuleBody",
             [](const CapsuleMotor& m) { return m.entity().component<CapsuleBody>() != nullptr; });
});
}  // namespace

void CapsuleMotor::setJumpInput(bool held) {
    motor_.setJumpInput(held);
    // Set while standing on the ground: the next fixed step launches, whatever moved the body
    // off the ground before that step runs (a per-frame lift, or a frame without a fixed step).
    const CapsuleBody* body = entity().component<CapsuleBody>();
    if (held && body && body->isGrounded()) motor_.armLaunch();
}

bool CapsuleMotor::jumpInput() const {
    return motor_.jumpInput();
}

const glm::vec3& CapsuleMotor::velocity() const {
    return velocity_;
}

void CapsuleMotor::onFixedStep() {
    CapsuleBody* body = body_.get();
    if (body == nullptr) {
        // The lookup runs only while the cached reference yields null, so a body added later is
        // still found.
        body = entity().component<CapsuleBody>();
        body_ = body;
    }
    if (body == nullptr) return;
    physics::CollisionWorld* collision = body->beginMove();
    // Leaving here skips endMove() too, and velocity_ and lastFlags_ keep their values from the
    // last step that ran.
    if (collision == nullptr) return;
    motor_.setGravity(gravity);
    motor_.setJump({jumpEnabled, baseHeight, extraHeight});
    lastFlags_ =
        motor_.step(*collision, body->controller_, static_cast<float>(GameClock::kFixedStep));
    body->endMove();
    velocity_ = motor_.velocity();
}

}  // namespace cr
