// Knocked poles: loose boxes in the collision world and the LoosePole component that makes one.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/world.h"
#include "platform/physics/capsule_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/physics/ground_plane.h"
#include "platform/physics/loose_pole.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/solid_box.h"

namespace cr {
namespace {

using physics::BoxShape;
using physics::CollisionWorld;

constexpr float kStep = 0.02f;
const glm::quat kLevel{1.0f, 0.0f, 0.0f, 0.0f};
// A 4.6 m pole, 0.14 m thick, lying along x.
const glm::vec3 kPoleHalf{2.3f, 0.07f, 0.07f};

// Steps until the box rests; the seconds it took, or a negative number when it did not rest in
// `limit` seconds.
float secondsToRest(CollisionWorld& world, physics::ColliderId id, float limit = 8.0f) {
    for (float t = 0.0f; t < limit; t += kStep) {
        world.stepLoose(kStep);
        if (world.isResting(id)) return t + kStep;
    }
    return -1.0f;
}

TEST(LooseBox, RefusesWhatCannotFall) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        BoxShape box;
        float mass;
    };
    const Case cases[] = {
        {"no mass", {{0, 1, 0}, kLevel, kPoleHalf}, 0.0f},
        {"negative mass", {{0, 1, 0}, kLevel, kPoleHalf}, -3.0f},
        {"mass not a number", {{0, 1, 0}, kLevel, kPoleHalf}, nan},
        {"flat box", {{0, 1, 0}, kLevel, {2.3f, 0.0f, 0.07f}}, 12.0f},
        {"centre not a number", {{0, nan, 0}, kLevel, kPoleHalf}, 12.0f},
        {"zero rotation", {{0, 1, 0}, {0, 0, 0, 0}, kPoleHalf}, 12.0f},
    };
    for (const Case& c : cases) {
        CollisionWorld world;
        EXPECT_FALSE(world.addLooseBox(c.box, c.mass).valid()) << c.what;
        EXPECT_EQ(world.looseCount(), 0u) << c.what;
        EXPECT_EQ(world.stepLoose(kStep), 0u) << c.what;
    }
    // The calls that take a loose box refuse other colliders and bad pushes.
    CollisionWorld world;
    const auto solid = world.addBox({{0, 0.5f, 0}, kLevel, {1, 0.5f, 1}});
    EXPECT_FALSE(world.push(solid, {0, 1, 0}, {0, 0, 0}));
    EXPECT_FALSE(world.looseBox(solid).has_value());
    EXPECT_FALSE(world.isResting(solid));
    const auto pole = world.addLooseBox({{0, 3, 0}, kLevel, kPoleHalf}, 12.0f);
    EXPECT_FALSE(world.push(pole, {nan, 0, 0}, {0, 3, 0}));
}

// Dropped from its cups with a push, a pole lands on what is under it, tumbles and lies still
// within a few seconds, on its side at its half thickness above the ground.
TEST(LooseBox, FallsOntoWhatIsUnderItAndComesToRest) {
    struct Ground {
        const char* what;
        bool plane;
        float top;
    };
    for (const Ground& g : {Ground{"ground plane", true, 0.0f}, Ground{"solid box", false, 0.5f}}) {
        SCOPED_TRACE(g.what);
        CollisionWorld world;
        if (g.plane) {
            world.addGroundPlane(g.top);
        } else {
            world.addBox({{0, g.top - 5.0f, 0}, kLevel, {20, 5, 20}});
        }
        const auto pole = world.addLooseBox({{0, g.top + 1.0f, 0}, kLevel, kPoleHalf}, 12.0f);
        ASSERT_TRUE(pole.valid());
        EXPECT_EQ(world.looseCount(), 1u);
        // A horse's push: forward and up, off centre, so one end leads.
        ASSERT_TRUE(world.push(pole, {0, 12.0f, 30.0f}, {1.5f, g.top + 1.0f, 0}));
        const float rest = secondsToRest(world, pole);
        ASSERT_GT(rest, 0.0f) << "still moving after 8 s";
        EXPECT_LT(rest, 5.0f);
        const BoxShape lying = *world.looseBox(pole);
        EXPECT_NEAR(lying.centre.y, g.top + kPoleHalf.y, 0.02f);
        EXPECT_GT(lying.centre.z, 0.2f) << "pushed forward";
        EXPECT_EQ(lying.halfExtents, kPoleHalf);
        // At rest nothing moves, and a new push wakes it.
        EXPECT_EQ(world.stepLoose(kStep), 0u);
        EXPECT_EQ(world.looseBox(pole)->centre, lying.centre);
        EXPECT_TRUE(world.push(pole, {0, 0, 20.0f}, lying.centre));
        EXPECT_EQ(world.stepLoose(kStep), 1u);
        EXPECT_NE(world.looseBox(pole)->centre, lying.centre);
    }
}

// A fallen pole is scenery to the rider: the capsule rides over the spot and the zone and
// collider queries never see the pole, and its motion leaves the world's revision alone.
TEST(LooseBox, CapsulesPassThroughFallenPoles) {
    CollisionWorld world;
    world.addGroundPlane(0.0f);
    const auto pole = world.addLooseBox({{0, 0.3f, 3.0f}, kLevel, kPoleHalf}, 12.0f);
    const std::uint64_t before = world.revision();
    ASSERT_GT(secondsToRest(world, pole), 0.0f);
    EXPECT_EQ(world.revision(), before);
    physics::CapsuleController rider({}, {0.0f, 0.05f, 0.0f});
    for (int i = 0; i < 40; ++i)
        rider.move(world, {0.0f, -0.02f, 0.15f});
    EXPECT_NEAR(rider.position().z, 6.0f, 1e-3f);
    EXPECT_LT(rider.position().y, 0.1f) << "climbed the pole";
}

TEST(LooseBox, RemovedBoxesLeaveNothingBehind) {
    CollisionWorld world;
    world.addGroundPlane(0.0f);
    const auto pole = world.addLooseBox({{0, 1, 0}, kLevel, kPoleHalf}, 12.0f);
    ASSERT_TRUE(world.remove(pole));
    EXPECT_EQ(world.looseCount(), 0u);
    EXPECT_EQ(world.stepLoose(kStep), 0u);
    EXPECT_FALSE(world.looseBox(pole).has_value());
    EXPECT_FALSE(world.push(pole, {0, 1, 0}, {0, 1, 0}));
}

// The component: a fence turned 30 degrees with a pole in its cups 1 m up.
class LoosePoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.setLogToStderr(false);
        installPhysics(world);
        world.create("Ground").add<GroundPlane>();
        fence = &world.create("Fence");
        fence->setPosition({5.0f, 0.0f, 10.0f});
        fence->setEulerAngles({0.0f, 30.0f, 0.0f});
        Entity& p = world.create("Pole");
        p.setParent(fence);
        p.setLocalPosition({0.0f, 1.0f, 0.0f});
        p.setLocalScale({4.6f, 0.14f, 0.14f});
        pole = &p.add<LoosePole>();
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(1.0 / 60.0);
    }
    PhysicsSystem& physics() { return *world.system<PhysicsSystem>(); }

    World world;
    Entity* fence = nullptr;
    LoosePole* pole = nullptr;
};

TEST_F(LoosePoleTest, LiesInItsCupsWithoutABodyUntilReleased) {
    const glm::vec3 inCups = pole->entity().position();
    frames(60);
    EXPECT_FALSE(pole->isLoose());
    EXPECT_EQ(physics().collisionWorld().looseCount(), 0u);
    EXPECT_EQ(physics().loosePoleCount(), 0u);
    EXPECT_EQ(pole->entity().position(), inCups);

    ASSERT_TRUE(pole->release({0, 10, 25}, inCups + glm::vec3(1, 0, 0)));
    EXPECT_FALSE(pole->release({0, 10, 25}, inCups)) << "released twice";
    EXPECT_EQ(physics().collisionWorld().looseCount(), 1u);
    int frame = 0;
    while (!pole->isResting() && frame < 300)
        frames(1), ++frame;
    ASSERT_TRUE(pole->isResting()) << "still moving after 5 s";
    // The object lies where its body lies: on the ground, its scale kept.
    const glm::vec3 lying = pole->entity().position();
    EXPECT_NEAR(lying.y, 0.07f, 0.02f);
    EXPECT_EQ(pole->entity().localScale(), glm::vec3(4.6f, 0.14f, 0.14f));
    const auto body = physics().collisionWorld().looseBox(pole->bodyId());
    ASSERT_TRUE(body.has_value());
    EXPECT_NEAR(glm::length(body->centre - lying), 0.0f, 1e-4f);
    EXPECT_NEAR(body->halfExtents.x, 2.3f, 1e-4f) << "the body has the pole's own size";
    frames(30);
    EXPECT_EQ(pole->entity().position(), lying);
}

TEST_F(LoosePoleTest, ItsBodyGoesWithItsObject) {
    ASSERT_TRUE(pole->release({0, 5, 0}, pole->entity().position()));
    frames(5);
    world.destroy(pole->entity());
    frames(1);
    EXPECT_EQ(physics().collisionWorld().looseCount(), 0u);
    EXPECT_EQ(physics().loosePoleCount(), 0u);
    frames(5);  // nothing left to step or follow
}

TEST(LoosePoleWithoutPhysics, StaysInItsCups) {
    World world;
    world.setLogToStderr(false);
    LoosePole& pole = world.create("Pole").add<LoosePole>();
    world.runFrame(1.0 / 60.0);
    EXPECT_FALSE(pole.release({0, 5, 0}, {0, 0, 0}));
    EXPECT_FALSE(pole.isLoose());
    EXPECT_FALSE(pole.isResting());
}

}  // namespace
}  // namespace cr
