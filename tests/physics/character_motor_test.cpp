/*
 * Steps a CharacterMotor directly against a CollisionWorld and a CapsuleController, without
 * entities or frames, and measures jump peaks, landings, ceiling hits and refused jumps. The
 * fixture gives each test a new world with ground and a rider slightly above it, so a test settles
 * first and measures heights from the resting height it gets back. Each test makes its own motor,
 * since gravity and jump settings are what vary. The determinism test builds its own scene twice
 * and compares the two runs bit for bit.
 */
#include "platform/physics/character_motor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "physics_test_scene.h"

namespace cr::physics {
namespace {

constexpr float kTolerance = 0.01f;

class MotorTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::addGround(world, testing::Ground::Box); }

    // Lets the motor settle on the ground and returns the resting height.
    float settle(CharacterMotor& motor) {
        for (int i = 0; i < 100; ++i)
            motor.step(world, rider);
        EXPECT_TRUE(rider.grounded());
        return rider.position().y;
    }
    // Jumps with the input held for `holdSteps` steps, then returns the peak above `restY`.
    float jump(CharacterMotor& motor, float restY, int holdSteps) {
        float peak = restY;
        motor.setJumpInput(true);
        for (int i = 0; i < 400; ++i) {
            // Dropped before step holdSteps runs, so exactly holdSteps steps see the input: with
            // 1, step 0 sees it and step 1 does not.
            if (i == holdSteps) motor.setJumpInput(false);
            motor.step(world, rider);
            peak = std::max(peak, rider.position().y);
            // Landing counts only after the release, so the input is off again on return. With
            // holdSteps 1 the earliest exit is after the third step; a rider that had not left the
            // ground by then would give a peak of 0.
            if (i > holdSteps && rider.grounded()) break;
        }
        EXPECT_TRUE(rider.grounded());
        EXPECT_NEAR(rider.position().y, restY, 1e-3f);
        return peak - restY;
    }

    CollisionWorld world;
    CapsuleController rider{{}, {0.0f, 0.1f, 0.0f}};
};

TEST_F(MotorTest, TapJumpPeaksAtBaseHeightUnderAnyGravity) {
    struct Case {
        float gravity;
        float base;
    };
    for (const Case& k : {Case{9.81f, 1.0f}, Case{30.0f, 1.0f}, Case{30.0f, 2.5f}}) {
        CharacterMotor motor(k.gravity, {true, k.base, 0.8f});
        const float rest = settle(motor);
        EXPECT_NEAR(jump(motor, rest, 1), k.base, kTolerance) << k.gravity << " " << k.base;
    }
}

TEST_F(MotorTest, GravityChangedAtRunTimeSetsTheNextLaunch) {
    CharacterMotor motor(10.0f, {true, 1.5f, 0.0f});
    const float rest = settle(motor);
    // A launch speed kept from the old gravity, sqrt(2 * 10 * 1.5) = 5.5, would rise only 30 / 80
    // = 0.375 under the new pull.
    motor.setGravity(40.0f);
    EXPECT_NEAR(jump(motor, rest, 1), 1.5f, kTolerance);
    motor.setGravity(-5.0f);  // no pull: clamped to 0
    EXPECT_EQ(motor.gravity(), 0.0f);
}

TEST_F(MotorTest, HeldJumpRisesHigherButNotBeyondBasePlusExtra) {
    const JumpSettings settings{true, 1.0f, 0.6f};
    CharacterMotor motor(20.0f, settings);
    const float rest = settle(motor);
    const float tap = jump(motor, rest, 1);
    // The peak covers the whole 200-step hold, including any repeat jumps within it, so none of
    // them may pass base plus extra.
    const float held = jump(motor, rest, 200);  // held until landing is near
    const float half = jump(motor, rest, 3);    // released part way through the lift
    EXPECT_NEAR(tap, 1.0f, kTolerance);
    EXPECT_GT(held, tap + 0.5f);
    EXPECT_LE(held, 1.6f + kTolerance);
    EXPECT_GE(held, 1.6f - kTolerance);
    EXPECT_GT(half, tap + 0.05f);
    EXPECT_LT(half, held - 0.05f);
}

TEST_F(MotorTest, HoldingThroughLandingJumpsAgain) {
    CharacterMotor motor(20.0f, {true, 1.0f, 0.0f});
    const float rest = settle(motor);
    motor.setJumpInput(true);
    int takeOffs = 0;
    bool wasGrounded = true;
    for (int i = 0; i < 150; ++i) {
        motor.step(world, rider);
        if (wasGrounded && !rider.grounded()) ++takeOffs;
        wasGrounded = rider.grounded();
        // Checked on every step, so a repeat jump has to start from the ground and cannot stack on
        // the one before.
        EXPECT_LE(rider.position().y - rest, 1.0f + kTolerance);
    }
    EXPECT_GE(takeOffs, 2);
}

TEST_F(MotorTest, StaysGroundedWhileStandingAndLandsWithTheGroundedSpeed) {
    CharacterMotor motor;
    const float rest = settle(motor);
    for (int i = 0; i < 200; ++i) {
        motor.step(world, rider);
        ASSERT_TRUE(rider.grounded()) << i;
        // Exact on purpose: the motor keeps a small downward speed while standing, and that must
        // not make the height creep at all.
        ASSERT_EQ(rider.position().y, rest) << i;
    }
    EXPECT_EQ(motor.velocity().y, -CharacterMotor::kGroundedSpeed);
    EXPECT_EQ(motor.velocity().x, 0.0f);
    EXPECT_EQ(motor.velocity().z, 0.0f);
}

TEST_F(MotorTest, CeilingStopsTheRise) {
    CharacterMotor motor(20.0f, {true, 2.0f, 1.0f});
    const float rest = settle(motor);
    // Added after settling because its height is taken from rest. Unhindered, this jump would rise
    // between 2 and 3 units, so a peak under 0.5 shows the block cut it short.
    testing::addBlock(world, {-3.0f, rest + 2.5f, -3.0f}, {3.0f, rest + 3.5f, 3.0f});
    motor.setJumpInput(true);
    float peak = rest;
    bool hit = false;
    for (int i = 0; i < 100 && !hit; ++i) {
        hit = motor.step(world, rider).above;
        peak = std::max(peak, rider.position().y);
    }
    ASSERT_TRUE(hit);
    EXPECT_LE(motor.velocity().y, 0.0f);
    // The input is still set here, so the hit ended the lift, not a release.
    EXPECT_FALSE(motor.lifting());
    EXPECT_LT(peak - rest, 0.5f);
    motor.setJumpInput(false);
    for (int i = 0; i < 100; ++i)
        motor.step(world, rider);
    EXPECT_TRUE(rider.grounded());
}

TEST_F(MotorTest, NoJumpWhenDisabledInTheAirOrWithDisabledController) {
    CharacterMotor motor(20.0f, {false, 1.0f, 0.5f});
    const float rest = settle(motor);
    motor.setJumpInput(true);
    for (int i = 0; i < 20; ++i)
        motor.step(world, rider);
    EXPECT_EQ(rider.position().y, rest);

    // Airborne: the input does not launch until the ground is reached.
    motor.setJump({true, 1.0f, 0.0f});
    rider.setPosition({0.0f, rest + 3.0f, 0.0f});
    // One step in the air without input makes the next set a new press, made while airborne.
    motor.setJumpInput(false);
    motor.step(world, rider);
    motor.setJumpInput(true);
    for (int i = 0; i < 5; ++i) {
        motor.step(world, rider);
        EXPECT_LE(motor.velocity().y, 0.0f);
    }

    rider.setEnabled(false);
    const glm::vec3 before = rider.position();
    const glm::vec3 speed = motor.velocity();
    EXPECT_FALSE(motor.step(world, rider).any());
    EXPECT_EQ(rider.position(), before);
    EXPECT_EQ(motor.velocity(), speed);
}

TEST(MotorDeterminism, SameInputsSamePositions) {
    const auto run = [] {
        CollisionWorld w;
        testing::addGround(w, testing::Ground::Plane);
        testing::addBlock(w, {-2.0f, 4.0f, -2.0f}, {2.0f, 5.0f, 2.0f});  // a ceiling
        CapsuleController c({}, {0.0f, 0.5f, 0.0f});
        CharacterMotor m(18.0f, {true, 1.2f, 0.7f});
        std::vector<float> heights;
        for (int i = 0; i < 500; ++i) {
            // Held for the first 20 of every 90 steps. Both setting changes fall between holds:
            // 250 % 90 = 70 and 300 % 90 = 30.
            m.setJumpInput(i % 90 < 20);
            if (i == 250) m.setGravity(27.0f);
            if (i == 300) m.setJump({true, 2.2f, 1.0f});
            m.step(w, c);
            heights.push_back(c.position().y);
        }
        return heights;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, so even a last-digit difference fails. The size assertion has to come first,
    // or memcmp could read past the shorter vector.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 1.0f);  // it did jump
}

}  // namespace
}  // namespace cr::physics
