/*
 * Runs a jump as a chain of steps. onFrame launches from the ground and calls JumpAnimation, which
 * raises the jump flags and starts IdleAnimation; that waits out the clip, lowers the flags and
 * starts GravityRoutine, which restores the motor's gravity and the button half a second later.
 * The shared isAnimatingJumpingRearUp flag is what ties this to the gait code.
 */
#include "rider/jump.h"

#include "level/game_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_motor.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<Jump> kDeclaration("Jump", [](auto& d) {
    d.field("JumpHeight", &Jump::JumpHeight);
    d.field("Gravity", &Jump::Gravity);
    d.expect("JumpHeight is within 0 to 500",
             [](const Jump& j) { return j.JumpHeight >= 0 && j.JumpHeight <= 500; });
    d.expect("sits beside a CapsuleBody, a CapsuleMotor and a ClipPlayer", [](const Jump& j) {
        return j.entity().component<cr::CapsuleBody>() &&
               j.entity().component<cr::CapsuleMotor>() && j.entity().component<cr::ClipPlayer>();
    });
});

// Both helpers give null for an unset reference as well as for a missing component, so callers
// need one test.
cr::ClipPlayer* clipsOf(const cr::Ref<cr::Entity>& e) {
    return e ? e->component<cr::ClipPlayer>() : nullptr;
}
cr::CapsuleMotor* motorOf(const cr::Ref<cr::Entity>& e) {
    return e ? e->component<cr::CapsuleMotor>() : nullptr;
}
}  // namespace

void Jump::onBegin() {
    if (GameManager* manager = GameManager::Instance(world())) {
        // PlayerID counts from 1 and the list from 0, so id 1 picks entry 0.
        _player = entryAt(manager->PlayerObjects, StaticVariables::PlayerID - 1, world(),
                          "PlayerObjects");
    }
    _controller = entity().component<cr::CapsuleBody>();
}

bool Jump::grounded() const {
    const cr::CapsuleBody* controller = _controller.get();
    return controller && controller->isGrounded();
}

void Jump::onFrame() {
    const float dt = static_cast<float>(world().clock().frameTime());
    // 1. Launch from the ground while the jump input is held or a jump is under way.
    if (grounded() && (world().controls().buttonHeld("Jump") || _isJumped)) {
        _moveDirection.y = JumpHeight;
        JumpAnimation();
    }
    // 2-3. Its own vertical speed, never reset: the ground holds the animal up between jumps.
    _moveDirection.y = _moveDirection.y - Gravity * dt;
    // The speed is turned into this frame's distance. With JumpHeight 8, Gravity 20 and a 0.02 s
    // frame, the launch speed drops by 0.4 to 7.6 and the move is 0.152 up.
    if (cr::CapsuleBody* controller = _controller.get()) controller->move(_moveDirection * dt);
}

void Jump::JumpAnimation() {
    // This method is public, so it tests the ground itself and does not rely on the test in
    // onFrame.
    if (!grounded()) return;
    setJumpButtonInteractable(false);
    _isJumped = true;
    if (cr::CapsuleMotor* motor = motorOf(_player)) motor->setJumpInput(true);
    // While this is set, CharacterMovement returns early from its idle and walk methods, so they
    // cannot replace the "Jump" clip started below.
    StaticVariables::isAnimatingJumpingRearUp = true;
    if (cr::ClipPlayer* clips = clipsOf(_player)) clips->play("Jump");
    startRoutine(IdleAnimation());
}

cr::Routine Jump::IdleAnimation() {
    const cr::ClipPlayer* clips = clipsOf(_player);
    // Without a clip player the wait is zero seconds, and the flags are still lowered afterwards.
    const float length = clips ? clips->clipLength("Jump") : 0.0f;
    co_await cr::waitSeconds(length);
    _isJumped = false;
    StaticVariables::isAnimatingJumpingRearUp = false;
    if (cr::CapsuleMotor* motor = motorOf(_player)) {
        motor->setJumpInput(false);
        // The motor keeps this component's Gravity only until GravityRoutine sets it to 10 after
        // its half second.
        motor->gravity = Gravity;
    }
    startRoutine(GravityRoutine());
    if (cr::ClipPlayer* player = clipsOf(_player)) player->play("IdleA");
}

cr::Routine Jump::GravityRoutine() {
    co_await cr::waitSeconds(0.5);
    if (cr::CapsuleMotor* motor = motorOf(_player)) motor->gravity = 10.0f;
    // The button therefore stays disabled for the clip's length plus half a second.
    setJumpButtonInteractable(true);
}

void Jump::setJumpButtonInteractable(bool value) {
    if (GameManager* manager = GameManager::Instance(world())) {
        if (cr::PushButton* button = manager->JumpButton.get()) button->setInteractable(value);
    }
}

}  // namespace game
