#pragma once
// The autopilot: rides the course on the screen through the player's own inputs only, the stick
// "CharacterMove" and a jump by the input button "Jump" (key) or by a finger on the on-screen jump
// button (touch). It sees what a player sees (course_view.h), closes the briefing with its OK
// button, rides the plain line (plain_line.h) and jumps at the take-off distance once the jump
// button works again. It does nothing in the menus.
//
// When a result panel opens it prints one summary line read from the panel, for example
//   level 3 animal 2 success hurdles 20/20 faults 0 left 01:02 of 02:25
// and, if asked to, ends the run.
#include <cstdint>
#include <optional>

#include "autopilot/course_view.h"
#include "autopilot/handling_estimate.h"
#include "autopilot/jump_path.h"
#include "platform/core/world_system.h"

namespace cr {
class UiSystem;
}

namespace autopilot {

// Horse position to the poles, along the approach, when the jump starts. Calibrated by riding
// the courses at the autopilot's pace (90 % stick) with other values: jumps started from 2.4 to
// 4.9 units out cleared levels 3, 4, 6, 7 and 9 with both inputs at 30 and 60 frames a second;
// 2.0 and 5.0 knocked on level 6 at 30. This is the middle of that window.
inline constexpr float kTakeOffDistance = 3.6f;
// Closer than this a jump would knock the poles anyway; the fence is ridden through.
inline constexpr float kLatestTakeOff = 2.4f;

class Autopilot : public cr::WorldSystem {
  public:
    Autopilot(JumpPath path, cr::UiSystem& ui, bool quitWhenRideEnds);

    void frameStarted(cr::World& world) override;
    void sceneLoaded(cr::World& world) override;

    // Set once a result panel has opened: true for the success panel.
    std::optional<bool> won() const { return won_; }

  private:
    void ride(cr::World& world, const CourseView& course);
    void jumpIfDue(cr::World& world, const Gate& fence, const Pose& pose);
    bool reportResult(cr::World& world, const CourseView& course);
    void tap(cr::Entity& button);
    void letGo(cr::World& world);

    JumpPath path_;
    cr::UiSystem& ui_;
    bool quitWhenRideEnds_;

    std::optional<CourseView> course_;
    std::size_t gate_ = 0;
    bool jumpedThisGate_ = false;
    PlainLine line_;
    HandlingEstimate feel_;
    std::optional<Pose> lastPose_;
    StickCommand lastStick_;
    float lastFrameTime_ = 0.0f;
    bool steering_ = false;
    std::optional<glm::vec2> fingerDownAt_;  // a tap in progress: lifted in the next frame
    bool rideOver_ = false;
    std::optional<bool> won_;
};

}  // namespace autopilot
