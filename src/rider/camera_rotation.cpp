/*
 * Turns its entity around a target borrowed from the SmoothFollowCS on the same entity. onBegin
 * copies that target and aims at it once; onFrame then turns about wherever the target is now, and
 * does nothing without one.
 */
#include "rider/camera_rotation.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "rider/smooth_follow.h"

namespace game {

namespace {
const cr::ComponentDeclaration<CameraRotation> kDeclaration("CameraRotation", [](auto& d) {
    d.expect("sits beside a SmoothFollowCS", [](const CameraRotation& c) {
        return c.entity().component<SmoothFollowCS>() != nullptr;
    });
});
}  // namespace

// Runs once, when the component is first enabled (it starts disabled in the play scene).
void CameraRotation::onBegin() {
    if (auto* follow = entity().component<SmoothFollowCS>()) _target = follow->target;
    if (cr::Entity* target = _target.get()) {
        _point = target->position();
        entity().lookAt(_point, cr::kUp);
    }
}

void CameraRotation::onFrame() {
    cr::Entity* target = _target.get();
    if (!target) return;
    // Scaling by frame time keeps the rate independent of frame length: 0.02 s at 10 gives a step
    // of 0.2.
    const float dt = static_cast<float>(world().clock().frameTime());
    entity().turnAbout(target->position(), cr::kUp, _speedMod * dt);
}

}  // namespace game
