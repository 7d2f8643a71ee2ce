/*
 * Checks how HandlingEstimate learns a horse's walking speed and turn rate from observe(), which
 * gets the pose before and after a frame, the stick held and the frame's length. One test feeds it
 * two seconds of the horse model, the other frames that must teach it nothing.
 */
#include "autopilot/handling_estimate.h"

#include <gtest/gtest.h>

#include "ridden_horse_model.h"

namespace {

using autopilot::Handling;
using autopilot::Pose;
using autopilot::StickCommand;

TEST(HandlingEstimate, LearnsTheHorseFromItsFrames) {
    const Handling real{12.0f, 95.0f};
    autopilot::HandlingEstimate feel;
    Pose pose;
    const StickCommand stick{0.6f, 0.9f};
    for (int i = 0; i < 120; ++i) {
        // step() changes the pose in place, so the earlier one is copied first.
        const Pose before = pose;
        testing_horse::step(pose, stick, real, 1.0f / 60.0f);
        feel.observe(before, pose, stick, 1.0f / 60.0f);
    }
    EXPECT_NEAR(feel.handling().walkSpeed, 12.0f, 0.05f);
    EXPECT_NEAR(feel.handling().turnRate, 95.0f, 0.3f);
}

TEST(HandlingEstimate, FramesThatTellNothingOrWereDisturbedAreLeftOut) {
    autopilot::HandlingEstimate feel;
    const Handling known = feel.handling();
    const Pose at{{0, 0}, 0};
    // No time passed (a pause); the horse ran into a wing and stood; a stick near the centre.
    feel.observe(at, Pose{{0, 1}, 5}, {0.9f, 0.9f}, 0.0f);
    feel.observe(at, at, {0.9f, 0.9f}, 1.0f / 60.0f);
    feel.observe(at, Pose{{0, 0.001f}, 0.5f}, {0.1f, 0.1f}, 1.0f / 60.0f);
    // Compared exactly: such frames must be left out altogether, not just given little weight.
    EXPECT_EQ(feel.handling().walkSpeed, known.walkSpeed);
    EXPECT_EQ(feel.handling().turnRate, known.turnRate);
}

}  // namespace
