#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "physics_test_scene.h"
#include "platform/physics/capsule_controller.h"
#include "platform/physics/collision_world.h"

namespace cr::physics {
namespace {

using Values = std::vector<std::uint64_t>;

class TriggerZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::addGround(world, testing::Ground::Box);
        testing::settle(world, rider);
    }
    // A zone spanning z in [z0, z1] across the lane, tall enough for the capsule.
    ColliderId addGate(float z0, float z1, std::uint64_t value) {
        return world.addTrigger(
            {{0.0f, 1.0f, (z0 + z1) * 0.5f}, {1, 0, 0, 0}, {3.0f, 1.5f, (z1 - z0) * 0.5f}}, value);
    }
    void moveZ(float dz) { rider.move(world, {0.0f, -0.02f, dz}); }

    CollisionWorld world;
    CapsuleController rider{{}, {0.0f, 0.5f, 0.0f}};
};

TEST_F(TriggerZoneTest, ReportsEachEntryOnceAndAgainAfterLeaving) {
    addGate(3.0f, 5.0f, 11);
    moveZ(1.0f);  // capsule front at 1.5: outside
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    moveZ(1.8f);  // front at 3.3: entered
    EXPECT_EQ(rider.takeEnteredZones(), Values{11});
    for (int i = 0; i < 10; ++i)
        moveZ(0.1f);  // staying inside
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    ASSERT_EQ(rider.overlappingZones().size(), 1u);
    EXPECT_EQ(rider.overlappingZones()[0].userValue, 11u);

    moveZ(4.0f);  // back at 7.8: left
    EXPECT_TRUE(rider.overlappingZones().empty());
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    moveZ(-3.5f);  // back in from the far side
    EXPECT_EQ(rider.takeEnteredZones(), Values{11});
    // Undrained entries queue up.
    moveZ(-4.0f);
    moveZ(3.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{11});
}

TEST_F(TriggerZoneTest, ZonesDoNotBlock) {
    addGate(1.0f, 2.0f, 1);
    moveZ(5.0f);
    EXPECT_NEAR(rider.position().z, 5.0f, 1e-4f);
}

TEST_F(TriggerZoneTest, CrossingThinZonesInOneMoveReportsThemInTheOrderReached) {
    // Made in an order different from the one they are reached in.
    addGate(6.0f, 6.02f, 3);
    addGate(2.0f, 2.02f, 1);
    addGate(4.0f, 4.02f, 2);
    moveZ(10.0f);
    EXPECT_EQ(rider.takeEnteredZones(), (Values{1, 2, 3}));
    EXPECT_TRUE(rider.overlappingZones().empty());
    moveZ(-10.0f);
    EXPECT_EQ(rider.takeEnteredZones(), (Values{3, 2, 1}));
}

TEST_F(TriggerZoneTest, ZoneCrossedWhileFallingOrSlidingCounts) {
    // A thin horizontal sheet well above the ground, fallen through in one move.
    world.addTrigger({{0.0f, 5.0f, 0.0f}, {1, 0, 0, 0}, {3.0f, 0.01f, 3.0f}}, 9);
    rider.setPosition({0.0f, 10.0f, 0.0f});
    rider.move(world, {0.0f, -500.0f, 0.0f});
    EXPECT_TRUE(rider.grounded());
    EXPECT_EQ(rider.takeEnteredZones(), Values{9});

    // Sliding along a wall (the path bends) through a zone beside the wall.
    testing::addBlock(world, {-10.0f, 0.0f, 3.0f}, {10.0f, 3.0f, 4.0f});
    // The straight line from start to end passes it by; only the bent path touches it.
    world.addTrigger({{6.0f, 1.0f, 2.8f}, {1, 0, 0, 0}, {0.05f, 1.0f, 0.2f}}, 10);
    rider.move(world, {8.0f, -0.02f, 6.0f});
    EXPECT_GT(rider.position().x, 7.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{10});
}

TEST_F(TriggerZoneTest, DisabledControllerReportsNothing) {
    addGate(1.0f, 3.0f, 5);
    rider.setEnabled(false);
    moveZ(2.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    EXPECT_TRUE(rider.overlappingZones().empty());
    // Teleported inside while disabled: the first move after enabling reports the entry.
    rider.setPosition({0.0f, 0.02f, 2.0f});
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    rider.setEnabled(true);
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{5});
    // Disabling while inside leaves the zone; enabling again enters it again.
    rider.setEnabled(false);
    EXPECT_TRUE(rider.overlappingZones().empty());
    rider.setEnabled(true);
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{5});
}

TEST_F(TriggerZoneTest, ZoneDisabledMovedOrRemovedWhileOverlappedCountsAsLeft) {
    const ColliderId zone = addGate(-1.0f, 1.0f, 4);
    moveZ(0.0f);
    ASSERT_EQ(rider.takeEnteredZones(), Values{4});

    // Disabled and enabled again between two moves: still a new entry.
    world.setEnabled(zone, false);
    world.setEnabled(zone, true);
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{4});

    world.setEnabled(zone, false);
    moveZ(0.0f);
    EXPECT_TRUE(rider.overlappingZones().empty());
    world.setEnabled(zone, true);
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{4});

    // Moved away, then moved back onto the standing capsule.
    world.setTransform(zone, {0.0f, 1.0f, 20.0f}, {1, 0, 0, 0});
    moveZ(0.0f);
    EXPECT_TRUE(rider.overlappingZones().empty());
    world.setTransform(zone, {0.0f, 1.0f, 0.0f}, {1, 0, 0, 0});
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{4});

    world.remove(zone);
    moveZ(0.0f);
    EXPECT_TRUE(rider.overlappingZones().empty());
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
}

TEST_F(TriggerZoneTest, GrowingIntoAZoneCountsAsEntering) {
    addGate(0.8f, 2.0f, 8);  // 0.3 beyond the capsule's front
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    CapsuleSettings wide = rider.settings();
    wide.radius = 1.0f;
    wide.height = 2.5f;
    wide.centre = {0.0f, 1.25f, 0.0f};
    rider.setSettings(wide);
    moveZ(0.0f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{8});
}

TEST_F(TriggerZoneTest, TouchingCountsButNearMissesDoNot) {
    // Zone face at z = 3: the capsule front reaches 2.98 (a near miss), then 3.01.
    addGate(3.0f, 4.0f, 6);
    moveZ(2.48f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{});
    moveZ(0.03f);
    EXPECT_EQ(rider.takeEnteredZones(), Values{6});
}

}  // namespace
}  // namespace cr::physics
