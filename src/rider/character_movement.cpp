#include "rider/character_movement.h"

#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<CharacterMovement> kDeclaration("CharacterMovement", [](auto& d) {
    d.field("Player", &CharacterMovement::Player);
    d.field("walkSpeed", &CharacterMovement::walkSpeed);
    d.field("gravity", &CharacterMovement::gravity);
    d.field("rotSpeed", &CharacterMovement::rotSpeed);
    d.expect("Player is set", [](const CharacterMovement& c) { return !c.Player.empty(); });
});
}  // namespace

void CharacterMovement::onBegin() {
    myCharacterController = entity().component<cr::CapsuleBody>();
    AnimationClipsIdle = {"IdleA", "IdleA", "IdleA", "IdleA", "IdleA", "IdleA"};
    AnimationClipsWalk = {"Walk", "Walk", "Run"};
}

void CharacterMovement::onFrame() {
    const float dt = static_cast<float>(world().clock().frameTime());

    // 1. The joystick.
    const cr::StickAxes stick = world().controls().stick(kStickName);
    const float h = stick.horizontal;
    const float v = stick.vertical;

    // 2-4. The motion of this frame: sideways and forward in the animal's own frame, turned into
    // world space, at walking speed.
    moveDirection = glm::vec3(h, 0.0f, v);
    moveDirection = entity().directionToWorld(moveDirection);
    moveDirection *= walkSpeed;

    // 5. A light downward push that keeps the controller pressed to the ground. Not accumulated.
    moveDirection.y = moveDirection.y - gravity * dt;

    // 6. Move with the orientation from before this frame's turn.
    if (cr::CapsuleBody* controller = myCharacterController.get())
        controller->move(moveDirection * dt);

    // 7. Turn about the animal's own up axis; positive is clockwise seen from above.
    entity().turn(cr::kUp, h * rotSpeed * dt, cr::Space::Local);

    // 8. Gait from the forward push alone.
    const int gait = gaitFor(v);
    if (gait < 0) {
        RunIdleAnim();
    } else {
        RunWalkAnim(gait);
    }
}

int CharacterMovement::gaitFor(float v) {
    // First match wins. The bands are compared in double precision, so the single-precision 0.02
    // counts as below 0.02 and the single-precision 0.05 as above 0.05.
    const double vd = static_cast<double>(v);
    if (v == 0.0f) return -1;
    if (vd < 0.02) return 1;
    if (vd <= 0.05) return 0;
    return 2;
}

void CharacterMovement::RunIdleAnim() {
    if (StaticVariables::isAnimatingJumpingRearUp) return;
    playOnPlayer(AnimationClipsIdle[static_cast<std::size_t>(animIndex)]);
    animIndex = animIndex + 1;
    if (animIndex > 5) animIndex = 1;  // 1, not 0: entry 0 is only ever skipped
}

void CharacterMovement::RunWalkAnim(int animIndexX) {
    if (StaticVariables::isAnimatingJumpingRearUp) return;
    if (animIndexX < 0 || animIndexX >= static_cast<int>(AnimationClipsWalk.size())) return;
    playOnPlayer(AnimationClipsWalk[static_cast<std::size_t>(animIndexX)]);
}

void CharacterMovement::playOnPlayer(const std::string& clip) {
    if (cr::Entity* player = Player.get()) {
        if (auto* clips = player->component<cr::ClipPlayer>()) clips->play(clip);
    }
}

}  // namespace game
