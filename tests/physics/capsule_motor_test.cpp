// The CapsuleMotor component through fixed steps of real frames: falling onto the ground with its
// gravity, and the heights of its jumps.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_world.h"

namespace cr::test {
namespace {

TEST(CapsuleMotor, FallsWithItsGravityAndReportsTheGround) {
    PhysicsWorld w;
    w.ground();
    Entity& rider = w.rider({0, 3, 0});
    auto& motor = rider.add<CapsuleMotor>();
    motor.gravity = 10.0f;
    const CapsuleBody& body = *rider.component<CapsuleBody>();

    // A 3 unit fall under 10 units/s^2 lasts sqrt(0.6) = 0.77 s: 38 or 39 steps.
    int landedAt = 0;
    for (int frame = 1; frame <= 60 && landedAt == 0; ++frame) {
        w.frames(1);
        if (body.isGrounded()) landedAt = frame;
        if (frame == 20) {
            // Half-way through the fall: free fall, y = 3 - g t^2 / 2.
            EXPECT_FALSE(body.isGrounded());
            EXPECT_NEAR(rider.position().y, 3.0f - 5.0f * 0.4f * 0.4f, 1e-3f);
            EXPECT_NEAR(motor.velocity().y, -4.0f, 1e-3f);
        }
    }
    EXPECT_GE(landedAt, 38);
    EXPECT_LE(landedAt, 40);
    EXPECT_TRUE(motor.lastFlags().below);
    // Landing drops the fall speed; grounded, it keeps the small downward speed and stays put.
    EXPECT_FLOAT_EQ(motor.velocity().y, -physics::CharacterMotor::kGroundedSpeed);
    for (int i = 0; i < 50; ++i) {
        w.frames(1);
        ASSERT_TRUE(body.isGrounded()) << "step " << i;
    }
    EXPECT_NEAR(rider.position().y, 0.0f, 0.03f);
    EXPECT_GE(rider.position().y, 0.0f);
}

TEST(CapsuleMotor, JumpPeaksAtItsHeightsUnderEitherGravity) {
    struct Case {
        float gravity;
        bool held;  // input kept set through the rise, or set for one step only
        float peak;
    };
    constexpr float kBase = 1.2f;
    constexpr float kExtra = 0.5f;
    const Case cases[] = {
        {10.0f, false, kBase},
        {20.0f, false, kBase},
        {10.0f, true, kBase + kExtra},
        {20.0f, true, kBase + kExtra},
    };
    int stepsToPeak[2][2] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gravity " << c.gravity << (c.held ? " held" : ""));
        PhysicsWorld w;
        w.ground();
        Entity& rider = w.rider({0, 0.5f, 0});
        auto& motor = rider.add<CapsuleMotor>();
        motor.gravity = c.gravity;
        motor.baseHeight = kBase;
        motor.extraHeight = kExtra;
        w.frames(20);  // settle on the ground
        ASSERT_TRUE(rider.component<CapsuleBody>()->isGrounded());
        const float takeOff = rider.position().y;

        motor.setJumpInput(true);
        float peak = takeOff;
        int peakStep = 0;
        for (int step = 1; step <= 100; ++step) {
            w.frames(1);  // one fixed step a frame
            if (step == 1 && !c.held) motor.setJumpInput(false);
            if (rider.position().y > peak) {
                peak = rider.position().y;
                peakStep = step;
            }
            if (step > 5 && rider.component<CapsuleBody>()->isGrounded()) {
                motor.setJumpInput(false);  // no second jump
            }
        }
        // Sampled at step ends, the peak is missed by at most g dt^2 / 8.
        EXPECT_NEAR(peak - takeOff, c.peak, 0.003f);
        stepsToPeak[c.gravity == 20.0f][c.held] = peakStep;
        EXPECT_TRUE(rider.component<CapsuleBody>()->isGrounded());
    }
    // The stronger pull gets there sooner: sqrt(2 h / g) is 0.49 s and 0.35 s for a plain jump.
    EXPECT_NEAR(stepsToPeak[0][0], 24.5, 1.0);
    EXPECT_NEAR(stepsToPeak[1][0], 17.3, 1.0);
    EXPECT_GT(stepsToPeak[0][1], stepsToPeak[1][1]);
}

TEST(CapsuleMotor, AGravityChangedAtRunTimeActsFromTheNextStep) {
    PhysicsWorld w;
    w.ground();
    Entity& rider = w.rider({0, 50, 0});
    auto& motor = rider.add<CapsuleMotor>();
    motor.gravity = 10.0f;
    w.frames(10);
    EXPECT_NEAR(motor.velocity().y, -2.0f, 1e-4f);
    motor.gravity = 20.0f;  // as the jump does when its clip has played out
    w.frames(10);
    EXPECT_NEAR(motor.velocity().y, -6.0f, 1e-4f);
}

}  // namespace
}  // namespace cr::test
