// Riding, the jump and the cameras, through the play-scene fixture on level 1.
#include <gtest/gtest.h>

#include <cmath>

#include "game_world.h"
#include "platform/anim/clip_player.h"
#include "platform/physics/capsule_body.h"
#include "platform/physics/capsule_motor.h"
#include "rider/camera_rotation.h"
#include "rider/character_movement.h"
#include "rider/jump.h"
#include "rider/smooth_follow.h"

namespace game {
namespace {

using test::GameWorld;

// Each test gets its own world, with the briefing closed and the rider at rest, so positions read
// at the start of a test are a steady baseline. What is static, such as the StaticVariables flags,
// is not part of that world.
struct Riding : ::testing::Test {
    GameWorld g;
    void SetUp() override {
        g.frames(1);
        g.closeBriefing();
        g.frames(30);  // settle on the ground
    }
    CharacterMovement& movement() { return *g.rider().component<CharacterMovement>(); }
    const std::string& clip() { return g.rider().component<cr::ClipPlayer>()->currentClip(); }
};

// Standing still gives -1 and a backward push gives 1 however small it is. Forward pushes climb
// from 1 through 0 to 2, so the numbers do not rise with speed.
TEST(Gait, BandsFromTheForwardPush) {
    const std::pair<float, int> cases[] = {
        {0.0f, -1}, {-1.0f, 1},  {-0.01f, 1},
        {0.01f, 1}, {0.02f, 1},  // 0.02f is a hair above 0.02 ... in float
        {0.03f, 0}, {0.05f, 2},  {0.5f, 2},
        {1.0f, 2},  {0.049f, 0},
    };
    for (const auto& [v, gait] : cases)
        EXPECT_EQ(CharacterMovement::gaitFor(v), gait) << v;
    // The single-precision values against the double-precision bands.
    EXPECT_LT(static_cast<double>(0.02f), 0.02 + 1e-9);
    // As a float 0.05 widens to about 0.0500000007, so it already lies past the upper band's edge
    // and yields gait 2, while 0.049 still yields 0.
    EXPECT_GT(static_cast<double>(0.05f), 0.05);
}

TEST_F(Riding, TheGaitClipFollowsTheStick) {
    // One rider goes through these in order, so each case also checks the change from the clip
    // before. The pushes 0.03 and -1 give different gaits, 0 and 1, yet both show Walk.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "Run"}, {0.03f, "Walk"}, {-1.0f, "Walk"}, {0.0f, "IdleA"}};
    for (const auto& [v, expected] : cases) {
        g.stick(0.0f, v);
        g.frames(2);
        EXPECT_EQ(clip(), expected) << v;
    }
}

TEST_F(Riding, FullForwardPushRunsAtWalkSpeed) {
    const glm::vec3 start = g.rider().position();
    g.stick(0.0f, 1.0f);
    g.frames(60);
    const glm::vec3 moved = g.rider().position() - start;
    // Sixty frames are one second. The tolerance of 0.25 is about a frame and a half of travel at
    // 10 / 60 = 0.167 units a frame.
    EXPECT_NEAR(moved.z, 10.0f, 0.25f);  // 10 units a second
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    EXPECT_EQ(clip(), "Run");
}

TEST_F(Riding, FullBackPullBacksAwayWalking) {
    const glm::vec3 start = g.rider().position();
    g.stick(0.0f, -1.0f);
    g.frames(30);
    // Half a second at 10 units a second: backing away is as fast as running, though the clip is
    // Walk.
    EXPECT_NEAR(g.rider().position().z - start.z, -5.0f, 0.2f);
    EXPECT_EQ(clip(), "Walk");
}

TEST_F(Riding, StraightSidewaysSidestepsAndTurnsWithTheIdleClip) {
    const float headingBefore = g.rider().heading();
    g.stick(1.0f, 0.0f);
    g.frames(60);
    // The clip goes by the forward push alone, and that is zero here.
    EXPECT_EQ(clip(), "IdleA");
    // rotSpeed is 30 in the fixture: 30 degrees in a second, clockwise seen from above.
    EXPECT_NEAR(std::fmod(g.rider().heading() - headingBefore + 360.0f, 360.0f), 30.0f, 0.6f);
    // At 10 units a second, a path that bends by 30 degrees in a second reaches about 10 x sin 30
    // / 0.524 = 9.5 to the right, so 8 leaves some room.
    EXPECT_GT(g.rider().position().x, 8.0f);  // sidestepped to the right, curving as it turns
}

TEST_F(Riding, UntouchedStickOnlyPushesDown) {
    g.stick(0.0f, 0.0f);
    const glm::vec3 start = g.rider().position();
    const float dt = 1.0f / 60.0f;
    g.frames(10);
    // After ten frames the downward speed is still one frame's worth, 20 / 60 = 0.33. Were it
    // summed from frame to frame, it would be ten times that.
    EXPECT_NEAR(movement().moveDirection.y * dt, -20.0f * dt * dt,
                1e-6f);  // gravity x dt x dt a frame
    EXPECT_NEAR(movement().moveDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(movement().moveDirection.z, 0.0f, 1e-6f);
    EXPECT_NEAR(g.rider().position().y, start.y, 1e-3f);  // the ground holds it
    EXPECT_TRUE(g.rider().component<cr::CapsuleBody>()->isGrounded());
}

TEST_F(Riding, IdleFramesStepTheIndexThreeFourFiveOneTwo) {
    g.stick(0.0f, 0.0f);
    // A fresh component: restart the count from the scene's start value.
    movement().animIndex = 3;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        // Read before the frame runs, so the first entry is the start value 3. The wrap goes from
        // 5 to 1, never to 0.
        seen.push_back(movement().animIndex);
        g.frames(1);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 1, 2, 3, 4}));
}

TEST_F(Riding, TheJumpFlagHoldsTheClipsAndTheIndex) {
    // The flag is static and outlives this test's world, so the test must clear it again. The
    // checks in between are EXPECTs, which carry on after a failure, so the last line is reached.
    StaticVariables::isAnimatingJumpingRearUp = true;
    const std::string before = clip();
    const int index = movement().animIndex;
    const glm::vec3 start = g.rider().position();
    g.stick(0.0f, 1.0f);
    g.frames(30);
    EXPECT_EQ(clip(), before);
    g.stick(0.0f, 0.0f);
    g.frames(5);
    EXPECT_EQ(movement().animIndex, index);
    EXPECT_GT(g.rider().position().z, start.z + 4.0f);  // it still moves
    StaticVariables::isAnimatingJumpingRearUp = false;
}

TEST_F(Riding, DisabledMovementIgnoresTheStick) {
    movement().setEnabled(false);
    const glm::vec3 start = g.rider().position();
    g.stick(1.0f, 1.0f);
    g.frames(30);
    // The full length is compared, so a rider that sank or rose would fail as well as one that
    // moved off.
    EXPECT_NEAR(glm::length(g.rider().position() - start), 0.0f, 0.05f);
}

// The jump, from the on-screen button: the phases follow the "Jump" clip's length.
TEST_F(Riding, AJumpsPhasesFromTheButton) {
    auto* motor = g.rider().component<cr::CapsuleMotor>();
    auto* jump = g.rider().component<Jump>();
    auto* button = g.manager().JumpButton.get();
    const double clipLength = g.rider().component<cr::ClipPlayer>()->clipLength("Jump");
    ASSERT_GT(clipLength, 0.3);
    const float groundY = g.rider().position().y;
    std::string why;
    ASSERT_TRUE(g.ui->click("JumpButton", why)) << why;
    // Taken before the first frame of the jump, so the times below count from the press itself.
    const double pressedAt = g.world.clock().gameTime();
    g.frames(1);
    EXPECT_FALSE(button->interactable());
    EXPECT_TRUE(StaticVariables::isAnimatingJumpingRearUp);
    EXPECT_EQ(clip(), "Jump");
    EXPECT_TRUE(motor->jumpInput());
    float peak = groundY;
    // -1 means not seen yet. A phase that never comes leaves it there, and the checks after the
    // loop then fail, since each expects a time above 0.3.
    double gravity20From = -1;
    double gravity10From = -1;
    double interactableAt = -1;
    // The time limit ends the loop even if a phase never comes. Each time is read after its frame,
    // so it can be up to a frame late, well within the 0.1 allowed.
    while (g.world.clock().gameTime() - pressedAt < 2.5) {
        g.frames(1);
        const double t = g.world.clock().gameTime() - pressedAt;
        peak = std::max(peak, g.rider().position().y);
        if (gravity20From < 0 && motor->gravity == 20.0f) gravity20From = t;
        // A gravity of 10 counts only once 20 has been seen, so the same value earlier in the jump
        // is not mistaken for the return to it.
        if (gravity10From < 0 && gravity20From >= 0 && motor->gravity == 10.0f) gravity10From = t;
        if (interactableAt < 0 && button->interactable()) interactableAt = t;
    }
    EXPECT_GT(peak, groundY + 1.5f);  // it left the ground
    EXPECT_NEAR(gravity20From, clipLength, 0.1);
    EXPECT_NEAR(gravity10From, clipLength + 0.5, 0.1);
    EXPECT_NEAR(interactableAt, clipLength + 0.5, 0.1);
    EXPECT_FALSE(jump->isJumped());
    EXPECT_FALSE(StaticVariables::isAnimatingJumpingRearUp);
    EXPECT_FALSE(motor->jumpInput());
}

TEST_F(Riding, APressInMidAirDoesNothing) {
    g.place({0, 20, -20});  // in the air, behind the course
    g.frames(1);
    // Without this the test would prove nothing: a rider on the ground is allowed to jump.
    ASSERT_FALSE(g.rider().component<cr::CapsuleBody>()->isGrounded());
    g.manager().Jump();
    EXPECT_FALSE(g.rider().component<Jump>()->isJumped());
    EXPECT_TRUE(g.manager().JumpButton->interactable());
}

TEST_F(Riding, TimeScaleZeroFreezesAJump) {
    g.manager().Jump();
    g.frames(1);
    g.world.clock().setTimeScale(0.0);
    // Twice the 2.5 seconds in which the button test sees a whole jump through, so a phase timer
    // that ignored the time scale would have run out.
    g.seconds(5.0);
    EXPECT_FALSE(g.manager().JumpButton->interactable());
    EXPECT_TRUE(StaticVariables::isAnimatingJumpingRearUp);
    g.world.clock().setTimeScale(1.0);
    g.seconds(2.0);
    EXPECT_TRUE(g.manager().JumpButton->interactable());
}

TEST(JumpSpeed, GrowsDownwardWhileStandingAndIsNeverReset) {
    GameWorld g;
    g.frames(1);
    g.seconds(10.0);
    // Ten seconds at 20 units a second squared make -200. Unlike the movement's own downward push,
    // this speed adds up although the rider stands.
    EXPECT_NEAR(g.rider().component<Jump>()->verticalSpeed(), -200.0f, 1.0f);
}

// Cameras.
struct Cameras : Riding {
    cr::Entity& camera() { return *g.find("Camera"); }
    cr::Entity& pivot() { return *g.find("Horse1/Pivot"); }
};

TEST_F(Cameras, TheFollowCameraFindsThePivotAndKeepsItsDistance) {
    auto* follow = camera().component<SmoothFollowCS>();
    EXPECT_EQ(follow->target.get(), &pivot());
    g.stick(0.0f, 1.0f);
    g.frames(40);
    const glm::vec3 offset = camera().position() - pivot().position();
    EXPECT_NEAR(std::hypot(offset.x, offset.z), follow->distance, 1e-3f);
    EXPECT_LT(offset.z, 0.0f);  // behind
    // The dot product of two unit vectors is 1 when they point the same way; 1e-4 allows the aim
    // to be off by about 0.8 degrees.
    EXPECT_NEAR(
        glm::dot(camera().forward(), glm::normalize(pivot().position() - camera().position())),
        1.0f, 1e-4f);
}

TEST_F(Cameras, HeadingClosesFivePercentOfTheGapPerFrame) {
    // Turn the pivot's heading by 90 degrees and watch one frame of the catch-up (damping 3 at 60
    // fps).
    const float before = camera().heading();
    pivot().turn(cr::kUp, 90.0f, cr::Space::World);
    g.frames(1);
    // The share closed in one frame is 3 / 60 = 0.05, and 90 x 0.05 = 4.5 degrees.
    EXPECT_NEAR(camera().heading() - before, 4.5f, 0.2f);
}

TEST_F(Cameras, ALongFrameSnapsHeadingAndHeight) {
    pivot().turn(cr::kUp, 120.0f, cr::Space::World);
    // The shares are 1.5 and 1. The heading must stop at the pivot's: 1.5 taken as it is would
    // carry the camera 180 degrees for a gap of 120.
    g.frames(1, 0.5);  // rotationDamping 3 x 0.5 and heightDamping 2 x 0.5 are both >= 1
    EXPECT_NEAR(camera().heading(), pivot().heading(), 0.05f);
    EXPECT_NEAR(camera().position().y, pivot().position().y + 4.0f, 1e-3f);  // the fixture's height
}

TEST_F(Cameras, TheOrbitTurnsTenDegreesASecondAboutThePivot) {
    auto* follow = camera().component<SmoothFollowCS>();
    // The follow would otherwise go on placing the same camera while the orbit turns it.
    follow->setEnabled(false);
    camera().component<CameraRotation>()->setEnabled(true);
    g.frames(1);  // the orbit's first-enable step aims the camera at the pivot
    const glm::vec3 p = pivot().position();
    const glm::vec3 a = camera().position() - p;
    g.seconds(5.0);
    const glm::vec3 b = camera().position() - p;
    // The signed angle from a to b, from their cross and dot products in the ground plane. From +z
    // towards +x counts as positive, and 5 seconds x 10 degrees stays far below the half turn
    // where the sign would flip.
    const float turned = glm::degrees(std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z));
    EXPECT_NEAR(turned, 50.0f, 0.5f);  // clockwise seen from above
    EXPECT_NEAR(std::hypot(b.x, b.z), std::hypot(a.x, a.z), 1e-3f);
}

TEST_F(Cameras, WithTheFollowDisabledOnlyTheOrbitMovesTheCamera) {
    camera().component<SmoothFollowCS>()->setEnabled(false);
    const glm::vec3 still = camera().position();
    g.stick(0.0f, 1.0f);
    g.frames(30);
    EXPECT_NEAR(glm::length(camera().position() - still), 0.0f, 1e-5f);
    // With the rider halted, the movement measured next comes from the orbit and not from the
    // ride.
    g.stick(0.0f, 0.0f);
    camera().component<CameraRotation>()->setEnabled(true);
    g.frames(30);
    EXPECT_GT(glm::length(camera().position() - still), 0.1f);
}

}  // namespace
}  // namespace game
