/*
 * Feeds the rider's pose into a path on every late frame and, once the judge reports a clear
 * ending, offers the ride to the ghost store a single time. _done is the gate for all of it: it
 * starts true, onBegin opens it only for a playable level with a rider, and the ending or a lost
 * rider or clock closes it.
 */
#include "level/ghost_recorder.h"

#include "level/course_stamp.h"
#include "level/game_manager.h"
#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/ghost_store.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<GhostRecorder> kDeclaration("GhostRecorder", [](auto&) {});
}  // namespace

void GhostRecorder::onBegin() {
    GameManager* manager = GameManager::Instance(world());
    if (!manager || !isPlayableLevel(StaticVariables::levelId)) return;
    _rider = manager->_player;
    if (cr::Entity* rider = _rider.get())
        _judge = cr::Ref<PlayerManager>(rider->component<PlayerManager>());
    // GhostRider computes this stamp in its own onBegin, so both must see the course in the same
    // state.
    _courseStamp = courseStamp(*manager, StaticVariables::levelId);
    _done = !_rider;
}

void GhostRecorder::onLateFrame() {
    if (_done) return;
    cr::Entity* rider = _rider.get();
    const std::optional<double> seconds = _clock.seconds(world());
    // A missing rider or clock reading ends the recording without storing anything; a path with a
    // gap is never resumed.
    if (!rider || !seconds) {
        _done = true;
        return;
    }
    const cr::ClipPlayer* clips = rider->component<cr::ClipPlayer>();
    // Observed before the judge is asked, so the pose of the finishing frame is still offered to
    // the path.
    _path.observe(*seconds, {rider->position(), rider->heading(),
                             clips ? std::string_view(clips->currentClip()) : std::string_view()});
    const PlayerManager* judge = _judge.get();
    if (judge && judge->roundEndedClear()) {
        _done = true;
        keepIfBetter();
    }
}

void GhostRecorder::keepIfBetter() {
    const std::filesystem::path folder = world().prefs().folder();
    if (folder.empty()) return;  // progress lives in memory only: so does the ghost
    // A copy: the fields set below do not reach what recording() returns.
    GhostRecording ride = _path.recording();
    ride.level = StaticVariables::levelId;
    ride.horse = StaticVariables::PlayerID;
    ride.timeLeft = _clock.timeLeft();
    ride.courseStamp = _courseStamp;
    _kept = keepGhostIfBetter(folder, ride, [this](const std::string& line) { world().log(line); });
    if (_kept)
        world().log("ghost: kept this ride as the ghost of level " + std::to_string(ride.level));
}

}  // namespace game
