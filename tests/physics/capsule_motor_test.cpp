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

        // Nothing else lifts the rider, so the armed take-off waits its full time first.
        motor.setJumpInput(true);
        float peak = takeOff;
        int peakStep = 0;
        int launchStep = 0;
        for (int step = 1; step <= 100; ++step) {
            w.frames(1);  // one fixed step a frame
            if (launchStep == 0 && motor.velocity().y > 0.0f) {
                launchStep = step;
                if (!c.held) motor.setJumpInput(false);
            }
            if (rider.position().y > peak) {
                peak = rider.position().y;
                peakStep = step - launchStep + 1;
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

// The input set on the ground arms a take-off. Another mover of the same body (a per-frame jump)
// may lift it before the motor's next step; the motor's own jump then adds to that lift instead
// of waiting for ground it will not find again. With nothing lifting it, it goes on its own.
TEST(CapsuleMotor, AnInputSetOnTheGroundLaunchesWhateverLiftsTheBodyFirst) {
    constexpr float kBase = 1.0f;
    struct Case {
        const char* name;
        float otherLift;  // lifted by another move right after the input is set, units
        int launchStep;   // the motor's step that launches
    };
    const Case cases[] = {
        {"nothing else lifts it", 0.0f, 5},
        {"lifted by another move first", 0.15f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.ground();
        Entity& rider = w.rider({0, 0.5f, 0});
        auto& motor = rider.add<CapsuleMotor>();
        motor.gravity = 10.0f;
        motor.baseHeight = kBase;
        motor.extraHeight = 0.0f;
        w.frames(20);
        auto& body = *rider.component<CapsuleBody>();
        ASSERT_TRUE(body.isGrounded());
        const float takeOff = rider.position().y;
        motor.setJumpInput(true);
        if (c.otherLift > 0.0f) {
            body.move({0.0f, c.otherLift, 0.0f});
            ASSERT_FALSE(body.isGrounded());
        }
        int launchedAt = 0;
        float peak = 0.0f;
        for (int step = 1; step <= 80; ++step) {
            w.frames(1);
            if (launchedAt == 0 && motor.velocity().y > 0.0f) launchedAt = step;
            peak = std::max(peak, rider.position().y - takeOff);
        }
        EXPECT_EQ(launchedAt, c.launchStep);
        // The other lift adds to the motor's own jump.
        EXPECT_NEAR(peak, kBase + c.otherLift, 0.01f);
    }
}

TEST(CapsuleMotor, AnInputSetInTheAirDoesNotArmATakeOff) {
    PhysicsWorld w;
    w.ground();
    Entity& rider = w.rider({0, 3, 0});
    auto& motor = rider.add<CapsuleMotor>();
    motor.gravity = 10.0f;
    motor.extraHeight = 0.0f;
    w.frames(2);
    motor.setJumpInput(true);  // falling: no launch until the ground is under the body
    for (int step = 0; step < 30; ++step) {
        w.frames(1);
        ASSERT_LE(motor.velocity().y, 0.0f) << "step " << step;
    }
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
