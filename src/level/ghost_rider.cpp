/*
 * Loads one stored ghost when the scene begins and poses its entity on every late frame. The pose
 * is looked up by the ride clock's time, not by counting frames, so a ghost hidden for a while
 * reappears at the right place. Visibility is decided afresh each frame, so a changed setting
 * takes effect during the ride.
 */
#include "level/ghost_rider.h"

#include "level/course_stamp.h"
#include "level/game_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "platform/physics/static_collider.h"
#include "state/ghost_path.h"
#include "state/ghost_store.h"
#include "state/settings.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<GhostRider> kDeclaration("GhostRider", [](auto& d) {
    d.field("Body", &GhostRider::Body);
    d.expect("Body is set", [](const GhostRider& g) { return static_cast<bool>(g.Body); });
    d.expect("sits on an object without a collider, so it never touches a zone",
             [](const GhostRider& g) {
                 // A single capsule or static collider fails the check; only this entity's own
                 // components are examined, not those of its children.
                 for (const auto& c : g.entity().components()) {
                     if (dynamic_cast<const cr::CapsuleBody*>(c.get()) ||
                         dynamic_cast<const cr::StaticCollider*>(c.get()))
                         return false;
                 }
                 return true;
             });
});
}  // namespace

// Each early return leaves _ghost empty, which keeps the body hidden for the whole ride.
void GhostRider::onBegin() {
    GameManager* manager = GameManager::Instance(world());
    const std::filesystem::path folder = world().prefs().folder();
    if (!manager || folder.empty() || !isPlayableLevel(StaticVariables::levelId)) return;
    _ghost = loadGhost(folder, StaticVariables::levelId, StaticVariables::PlayerID,
                       courseStamp(*manager, StaticVariables::levelId),
                       [this](const std::string& line) { world().log(line); });
}

// True implies that _ghost holds a value; onLateFrame relies on this when it dereferences it.
bool GhostRider::wanted() const {
    return _ghost && readSetting(world().prefs(), setting::kGhost) != 0;
}

void GhostRider::onLateFrame() {
    cr::SkinnedMeshVisual* body = Body.get();
    if (!body) return;
    const bool shown = wanted();
    if (body->enabled() != shown) body->setEnabled(shown);
    if (!shown) return;
    const std::optional<double> seconds = _clock.seconds(world());
    // Without a time the body stays visible in its last pose.
    if (!seconds) return;
    const GhostPose pose = ghostPoseAt(*_ghost, *seconds);
    entity().setPosition(pose.position);
    entity().setEulerAngles({0.0f, pose.heading, 0.0f});
    // An empty name, as recorded for a rider without a ClipPlayer, leaves the current clip alone.
    if (auto* clips = entity().component<cr::ClipPlayer>(); clips && !pose.clip.empty())
        clips->play(pose.clip);
}

}  // namespace game
