// The jump on the shipped courses, through every input a player has: a finger on the on-screen
// button, the Space key and the input button "Jump" as a script taps it; at 30, 60 and 144 frames
// a second and with a frame time that keeps changing; and with the frames falling at different
// places against the fixed physics steps. A jump taken in the middle of the take-off strip must
// clear the fence without touching its poles, whatever the path, the frame rate or the phase.
#include <gtest/gtest.h>

#include <array>

#include "fence_rig.h"

namespace game::test {
namespace {

using measure::FenceResult;
using measure::JumpPath;
using measure::nameOf;

struct FrameTiming {
    const char* name;
    std::function<double(int)> dt;
};

const std::array<FrameTiming, 4> kTimings = {{
    {"30 fps", [](int) { return 1.0 / 30.0; }},
    {"60 fps", [](int) { return 1.0 / 60.0; }},
    {"144 fps", [](int) { return 1.0 / 144.0; }},
    {"varying",
     [](int i) {
         constexpr double kFrames[] = {1.0 / 30, 1.0 / 90, 1.0 / 45, 1.0 / 144, 1.0 / 60};
         return kFrames[i % 5];
     }},
}};

// The middle of the take-off strip drawn before the next fence, units before the poles.
constexpr float kTakeOff = 3.9f;

struct Course {
    int level;
    float fenceHeight;  // the top pole of the level's fences
};

void expectCleanOnEveryPathFrameRateAndPhase(const Course& course) {
    {
        for (JumpPath path : {JumpPath::Touch, JumpPath::SpaceKey, JumpPath::ScriptTap}) {
            for (const FrameTiming& timing : kTimings) {
                measure::FenceRig rig(CR_CONTENT_DIR, course.level, 1);
                for (int phase = 0; phase < 4; ++phase) {
                    SCOPED_TRACE(::testing::Message()
                                 << "level " << course.level << ", " << nameOf(path) << ", "
                                 << timing.name << ", phase " << phase);
                    const FenceResult r = rig.jumpAt(1, path, kTakeOff, timing.dt, phase * 0.005);
                    ASSERT_EQ(rig.error(), "");
                    EXPECT_TRUE(r.clean()) << ::testing::PrintToString(r.zones);
                    // Well over the top pole, not a scrape that the timing happened to allow.
                    EXPECT_GT(r.peak, course.fenceHeight + 0.5f);
                }
            }
        }
    }
}

// Level 1 keeps the scene's jump strength; level 6 has the weakest of the level table.
TEST(JumpPaths, ATakeOffOnTheStripClearsOnLevel1) {
    expectCleanOnEveryPathFrameRateAndPhase({1, 1.0f});
}
TEST(JumpPaths, ATakeOffOnTheStripClearsOnLevel6) {
    expectCleanOnEveryPathFrameRateAndPhase({6, 0.9f});
}

TEST(JumpPaths, BothHorsesClearAtEitherEndOfTheStrip) {
    for (int animal : {1, 2}) {
        for (float takeOff : {kTakeOff - 1.0f, kTakeOff + 1.0f}) {
            SCOPED_TRACE(::testing::Message() << "horse " << animal << ", " << takeOff << " out");
            measure::FenceRig rig(CR_CONTENT_DIR, 6, animal);
            const FenceResult r = rig.jumpAt(1, JumpPath::Touch, takeOff, kTimings[0].dt);
            EXPECT_TRUE(r.clean()) << ::testing::PrintToString(r.zones);
        }
    }
}

TEST(JumpPaths, RidingThroughOrJumpingFarTooLateKnocksThePoles) {
    measure::FenceRig rig(CR_CONTENT_DIR, 1, 1);
    EXPECT_EQ(rig.jumpAt(1, JumpPath::SpaceKey, -1.0f, kTimings[1].dt).zones,
              (std::vector<std::string>{"Knock"}));
    const FenceResult late = rig.jumpAt(2, JumpPath::SpaceKey, 0.5f, kTimings[1].dt);
    EXPECT_NE(std::find(late.zones.begin(), late.zones.end(), "Knock"), late.zones.end());
}

}  // namespace
}  // namespace game::test
