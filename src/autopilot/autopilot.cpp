/*
 * Plays the game frame by frame through a stick override, a jump key press or a finger on a
 * button. A frame first lifts the finger of the last tap, then finds the course, looks for a
 * result panel and answers the briefing, and only after that steers and perhaps jumps. The gate
 * index, the jumped flag and the last pose carry the ride from one frame to the next and start
 * afresh with a new scene. After a result has been reported, riding stops until another scene
 * loads.
 */
#include "autopilot/autopilot.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "level/level_table.h"
#include "platform/core/world.h"
#include "platform/render/input_events.h"
#include "platform/ui/push_button.h"
#include "platform/ui/ui_system.h"

namespace autopilot {

namespace {

constexpr const char* kStick = "CharacterMove";
constexpr const char* kJumpInput = "Jump";
constexpr std::int64_t kFinger = 9001;  // the autopilot's own finger, apart from real touches
// A gate counts as passed this far beyond its line, near its centre.
constexpr float kPassedGate = 1.0f;
constexpr float kGateReach = 4.0f;
// A jump is taken only this square to the fence (degrees) and this near its centre.
constexpr float kSquareToFence = 20.0f;
constexpr float kOnCentre = 1.2f;

// The game's clock text: whole minutes and seconds, truncated, "01:05".
std::string clockText(float seconds) {
    // Both parts drop the fraction: 65.9 gives 1 minute and 5 seconds, padded to "01:05".
    const int minutes = static_cast<int>(seconds) / 60;
    const int secs = static_cast<int>(std::fmod(seconds, 60.0f));
    auto two = [](int v) { return (v > 9 ? "" : "0") + std::to_string(v); };
    return two(minutes) + ":" + two(secs);
}

}  // namespace

Autopilot::Autopilot(JumpPath path, cr::UiSystem& ui, bool quitWhenRideEnds)
    : path_(path), ui_(ui), quitWhenRideEnds_(quitWhenRideEnds) {}

// Forgets the old scene's course and horse, and what was learnt of its handling, since the next
// horse may differ. won_ stays, as the exit status is read from it at the end, and a finger still
// down is lifted by the next frame.
void Autopilot::sceneLoaded(cr::World& world) {
    letGo(world);
    course_.reset();
    gate_ = 0;
    jumpedThisGate_ = false;
    feel_ = {};
    line_ = {};
    lastPose_.reset();
    rideOver_ = false;
}

void Autopilot::frameStarted(cr::World& world) {
    // Comes before the early returns below, so a tap is completed even when the ride has just
    // ended.
    if (fingerDownAt_) {
        ui_.handleEvent(
            cr::render::FingerEvent{kFinger, cr::render::FingerPhase::Up, *fingerDownAt_});
        fingerDownAt_.reset();
    }
    if (rideOver_) return;
    // The view is kept between frames and read again only when there is none or its horse is gone.
    if (!course_ || !course_->horse) course_ = lookAtCourse(world);
    if (!course_) {
        letGo(world);
        return;
    }
    if (reportResult(world, *course_)) return;
    if (shown(world, "Objective")) {
        // The briefing: read, then OK.
        if (cr::Entity* ok = shown(world, "OkButton")) tap(*ok);
        return;
    }
    ride(world, *course_);
}

void Autopilot::ride(cr::World& world, const CourseView& course) {
    const Pose pose = poseOf(*course.horse);
    // The movement since the last ride frame answers the stick set then, so it is paired with that
    // frame's stick and time, not the current ones.
    if (lastPose_) feel_.observe(*lastPose_, pose, lastStick_, lastFrameTime_);

    // A horse that runs past more than 4 units off centre has not passed the gate and is steered
    // to it again. The loop lets one frame pass several gates.
    while (gate_ < course.gates.size() &&
           alongGate(course.gates[gate_], pose.position) > kPassedGate &&
           std::abs(acrossGate(course.gates[gate_], pose.position)) < kGateReach) {
        ++gate_;
        jumpedThisGate_ = false;
        line_.nextGate();
    }
    StickCommand stick;  // past the finish: let the horse stop
    if (gate_ < course.gates.size())
        stick = line_.steer(pose, course.gates[gate_], feel_.handling());
    world.controls().setStickOverride(kStick, {stick.h, stick.v});
    steering_ = true;
    // The finish is the last gate, at index fences, so it is ridden to but not jumped.
    if (gate_ < static_cast<std::size_t>(course.fences))
        jumpIfDue(world, course.gates[gate_], pose);

    lastPose_ = pose;
    lastStick_ = stick;
    lastFrameTime_ = static_cast<float>(world.clock().frameTime());
}

void Autopilot::jumpIfDue(cr::World& world, const Gate& fence, const Pose& pose) {
    if (jumpedThisGate_) return;
    // Only on the approach line, facing the poles.
    const float facing = std::abs(turnBetween(pose.heading, headingOf(fence.direction)));
    if (facing > kSquareToFence || std::abs(acrossGate(fence, pose.position)) > kOnCentre) return;
    // The button is greyed out during a jump and for a while after it: wait for it.
    cr::Entity* button = shown(world, "JumpButton");
    const cr::PushButton* push = button ? button->component<cr::PushButton>() : nullptr;
    if (!push || !push->interactable()) return;

    // A touch acts when the finger lifts, one frame after it went down.
    const float frames = path_ == JumpPath::Touch ? 1.0f : 0.0f;
    const float pace = feel_.handling().walkSpeed * kRideForward;
    // alongGate is negative before the fence, so the sign is turned. For a touch at 9 units a
    // second and 60 frames a second, 3.7 units out counts as 3.55 and the jump starts; 3.8 counts
    // as 3.65 and waits.
    const float distance = -alongGate(fence, pose.position) -
                           frames * pace * static_cast<float>(world.clock().frameTime());
    if (distance > kTakeOffDistance) return;
    // Set before the lower limit is tested, so a fence reached too late is given up for good.
    jumpedThisGate_ = true;
    if (distance < kLatestTakeOff) return;
    if (path_ == JumpPath::Key)
        world.controls().tapButton(kJumpInput);
    else
        tap(*button);
}

bool Autopilot::reportResult(cr::World& world, const CourseView& course) {
    cr::Entity* panel = shown(world, "SuccessPanel");
    const bool success = panel != nullptr;
    if (!panel) panel = shown(world, "FailPanel");
    if (!panel) return false;

    letGo(world);
    // Level 3 reads row 2 of the table; a level outside 1 to 10 prints as "00:00".
    const float allowance =
        course.level >= 1 && course.level <= 10
            ? game::kLevelTable[static_cast<std::size_t>(course.level - 1)].timeTarget
            : 0.0f;
    const std::string line = "level " + std::to_string(course.level) + " animal " +
                             std::to_string(course.animal) + (success ? " success" : " failure") +
                             " hurdles " + labelText(*panel, "Hurdles") + " faults " +
                             labelText(*panel, "Faults") + " left " + labelText(*panel, "Time") +
                             " of " + clockText(allowance) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    won_ = success;
    rideOver_ = true;
    if (quitWhenRideEnds_) world.requestQuit();
    return true;
}

void Autopilot::tap(cr::Entity& button) {
    // One tap at a time: the stored point is also where the finger lifts, so it must not change in
    // between.
    if (fingerDownAt_) return;
    const auto rect = ui_.rectOf(button);
    if (!rect) return;
    fingerDownAt_ = rect->centre();
    ui_.handleEvent(
        cr::render::FingerEvent{kFinger, cr::render::FingerPhase::Down, *fingerDownAt_});
}

void Autopilot::letGo(cr::World& world) {
    // Clears the override only if the autopilot set it.
    if (steering_) world.controls().clearStickOverride(kStick);
    steering_ = false;
}

}  // namespace autopilot
