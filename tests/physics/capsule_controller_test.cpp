#include "platform/physics/capsule_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "physics_test_scene.h"
#include "platform/physics/collision_world.h"

namespace cr::physics {
namespace {

using testing::addBlock;
using testing::addGround;
using testing::Ground;
using testing::settle;
using testing::walk;

constexpr float kSkin = 0.02f;  // CapsuleSettings default
constexpr float kRadius = 0.5f;

// The capsule bottom rests one skin width above the surface (plus Bullet's sweep tolerance).
void expectRestingOn(const CapsuleController& c, float surfaceY) {
    EXPECT_GE(c.position().y, surfaceY);
    EXPECT_LE(c.position().y, surfaceY + kSkin + 0.005f);
}

// Standing on the ground pressed against a ledge whose face is at z = faceZ: a ledge lower
// than the capsule's bottom sphere centre is touched by the rounded bottom, further in.
void expectAgainstLedge(const CapsuleController& c, float faceZ, float ledge) {
    const float dy = c.position().y + kRadius - ledge;
    const float reach = dy > 0.0f ? std::sqrt(kRadius * kRadius - dy * dy) : kRadius;
    EXPECT_LT(c.position().z, faceZ - reach) << ledge;
    EXPECT_GT(c.position().z, faceZ - reach - 2.0f * kSkin) << ledge;
}

class GroundTest : public ::testing::TestWithParam<Ground> {
  protected:
    void SetUp() override { addGround(world, GetParam()); }
    CollisionWorld world;
};

TEST_P(GroundTest, FallsOntoGroundAndReportsGroundedOnlyWhileTouching) {
    CapsuleController c({}, {0.0f, 3.0f, 0.0f});
    EXPECT_FALSE(c.grounded());
    CollisionFlags flags = c.move(world, {0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(flags.below);  // still in the air
    EXPECT_FALSE(c.grounded());
    flags = c.move(world, {0.0f, -5.0f, 0.0f});
    EXPECT_TRUE(flags.below);
    EXPECT_FALSE(flags.sides);
    EXPECT_TRUE(c.grounded());
    expectRestingOn(c, 0.0f);

    // Moving across without any push down still feels the ground within the skin width.
    flags = c.move(world, {0.3f, 0.0f, 0.0f});
    EXPECT_TRUE(c.grounded());
    EXPECT_NEAR(c.position().x, 0.3f, 1e-4f);
    expectRestingOn(c, 0.0f);

    // Going up leaves the ground: not grounded at the top of a jump either.
    c.move(world, {0.0f, 0.5f, 0.0f});
    EXPECT_FALSE(c.grounded());
    c.move(world, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(c.grounded());
}

TEST_P(GroundTest, HugeFallLandsOnTheGroundNotThroughIt) {
    for (float fall : {-500.0f, -5000.0f}) {
        CapsuleController c({}, {3.0f, 2.0f, -4.0f});
        const CollisionFlags flags = c.move(world, {0.0f, fall, 0.0f});
        EXPECT_TRUE(flags.below) << fall;
        EXPECT_TRUE(c.grounded()) << fall;
        expectRestingOn(c, 0.0f);
        EXPECT_FLOAT_EQ(c.position().x, 3.0f);
        EXPECT_FLOAT_EQ(c.position().z, -4.0f);
    }
}

TEST_P(GroundTest, PushesOutOfPenetration) {
    // Placed half sunk into the ground and into a wall: one move (even a zero one) gets it out.
    addBlock(world, {2.0f, 0.0f, -5.0f}, {3.0f, 3.0f, 5.0f});
    CapsuleController c({}, {1.8f, -0.6f, 0.0f});
    const CollisionFlags flags = c.move(world, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(flags.below);
    EXPECT_TRUE(flags.sides);
    EXPECT_TRUE(c.grounded());
    EXPECT_GE(c.position().y, 0.0f);
    EXPECT_LE(c.position().y, 0.01f);
    EXPECT_LE(c.position().x, 2.0f - kRadius);
    EXPECT_GE(c.position().x, 2.0f - kRadius - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(BothGrounds, GroundTest, ::testing::Values(Ground::Plane, Ground::Box),
                         [](const ::testing::TestParamInfo<Ground>& param) {
                             return param.param == Ground::Plane ? "Plane" : "Box";
                         });

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { addGround(world, Ground::Box); }

    // A controller standing on the ground at (x, z).
    CapsuleController standing(float x, float z, const CapsuleSettings& settings = {}) {
        CapsuleController c(settings, {x, 0.5f, z});
        settle(world, c);
        return c;
    }
    CollisionWorld world;
};

TEST_F(ControllerTest, SlidesAlongWallHitAtAnAngle) {
    addBlock(world, {-20.0f, 0.0f, 5.0f}, {20.0f, 2.0f, 6.0f});  // face at z = 5
    CapsuleController c = standing(0.0f, 0.0f);
    // One long diagonal move: blocked in z, the x part carries on in full.
    const CollisionFlags flags = c.move(world, {3.0f, 0.0f, 8.0f});
    EXPECT_TRUE(flags.sides);
    EXPECT_NEAR(c.position().x, 3.0f, 0.01f);
    EXPECT_LT(c.position().z, 5.0f - kRadius);
    EXPECT_GT(c.position().z, 5.0f - kRadius - 2.0f * kSkin);
    expectRestingOn(c, 0.0f);

    // Riding along it in small steps keeps the gap and neither sticks nor pushes off.
    const float z = c.position().z;
    walk(world, c, {0.1f, 0.0f, 0.05f}, 50);
    EXPECT_NEAR(c.position().x, 8.0f, 0.02f);
    EXPECT_NEAR(c.position().z, z, 0.005f);
    EXPECT_TRUE(c.grounded());
}

TEST_F(ControllerTest, HugeMoveAcrossStopsAtWallAndThinWall) {
    struct Case {
        const char* name;
        float thickness;
        float distance;
    };
    for (const Case& k : {Case{"thick wall", 1.0f, 500.0f}, Case{"thin wall", 0.02f, 500.0f},
                          Case{"thin wall, far", 0.02f, 20000.0f}}) {
        CollisionWorld w;
        addGround(w, Ground::Plane);
        addBlock(w, {-5.0f, 0.0f, 10.0f}, {5.0f, 3.0f, 10.0f + k.thickness});
        CapsuleController c({}, {0.0f, 0.5f, 0.0f});
        settle(w, c);
        const CollisionFlags flags = c.move(w, {0.0f, -0.02f, k.distance});
        EXPECT_TRUE(flags.sides) << k.name;
        EXPECT_LT(c.position().z, 10.0f - kRadius) << k.name;
        EXPECT_GT(c.position().z, 10.0f - kRadius - 2.0f * kSkin) << k.name;
        // And straight back out the other way is free.
        c.move(w, {0.0f, -0.02f, -5.0f});
        EXPECT_NEAR(c.position().z, 10.0f - kRadius - kSkin - 5.0f, 0.01f) << k.name;
    }
}

TEST_F(ControllerTest, StepsOntoLowLedgeButNotHighOne) {
    struct Case {
        float ledge;
        float pace;  // forward per move
        bool climbs;
    };
    // Default step offset 0.3. The low ones are higher than the rounded bottom can roll over;
    // at a slow pace the capsule lands on the ledge's edge rather than on its top face.
    for (const Case& k :
         {Case{0.15f, 0.17f, true}, Case{0.28f, 0.17f, true}, Case{0.28f, 0.04f, true},
          Case{0.35f, 0.17f, false}, Case{0.35f, 0.04f, false}, Case{0.8f, 0.17f, false}}) {
        CollisionWorld w;
        addGround(w, Ground::Box);
        addBlock(w, {-3.0f, 0.0f, 2.0f}, {3.0f, k.ledge, 6.0f});
        CapsuleController c({}, {0.0f, 0.5f, 0.0f});
        settle(w, c);
        const int moves = static_cast<int>(5.1f / k.pace);  // far enough to be on top
        walk(w, c, {0.0f, 0.0f, k.pace}, moves);
        SCOPED_TRACE(::testing::Message() << "ledge " << k.ledge << " pace " << k.pace);
        if (k.climbs) {
            expectRestingOn(c, k.ledge);
            EXPECT_NEAR(c.position().z, k.pace * static_cast<float>(moves), 0.05f);
        } else {
            expectRestingOn(c, 0.0f);
            expectAgainstLedge(c, 2.0f, k.ledge);
        }
        EXPECT_TRUE(c.grounded());
    }
}

TEST_F(ControllerTest, StepNeedsTheStepOffset) {
    CapsuleSettings flat;
    flat.stepOffset = 0.0f;
    addBlock(world, {-3.0f, 0.0f, 2.0f}, {3.0f, 0.2f, 6.0f});
    CapsuleController c = standing(0.0f, 0.0f, flat);
    walk(world, c, {0.0f, 0.0f, 0.17f}, 30);
    expectRestingOn(c, 0.0f);
    expectAgainstLedge(c, 2.0f, 0.2f);
}

// A ramp rising toward +z: a thin box turned about x, its top face through (0, 0, 0).
void addRamp(CollisionWorld& world, float degrees) {
    const float a = glm::radians(degrees);
    const glm::quat tilt = glm::angleAxis(-a, glm::vec3(1, 0, 0));
    const glm::vec3 halfExtents{3.0f, 0.25f, 20.0f};
    const glm::vec3 centre = tilt * glm::vec3(0.0f, -0.25f, 20.0f);
    world.addBox({centre, tilt, halfExtents});
}

TEST_F(ControllerTest, ClimbsWalkableSlopesAndRefusesSteepOnes) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (const Case& k :
         {Case{20.0f, true}, Case{40.0f, true}, Case{55.0f, false}, Case{70.0f, false}}) {
        CollisionWorld w;
        addGround(w, Ground::Box);
        addRamp(w, k.degrees);
        CapsuleController c({}, {0.0f, 0.5f, -2.0f});
        settle(w, c);
        walk(w, c, {0.0f, 0.0f, 0.17f}, 60);  // 10.2 forward
        const float slopeY = std::tan(glm::radians(k.degrees)) * c.position().z;
        if (k.walkable) {
            EXPECT_GT(c.position().z, 6.0f) << k.degrees;
            EXPECT_GT(c.position().y, 0.8f * slopeY) << k.degrees;
        } else {
            // Pushed against the foot of the slope, it neither climbs nor stands on it.
            EXPECT_LT(c.position().z, 0.5f) << k.degrees;
            EXPECT_LT(c.position().y, 0.35f) << k.degrees;
        }
        // Standing still on the slope: grounded exactly when it is standable.
        CapsuleController on({}, {0.0f, std::tan(glm::radians(k.degrees)) * 5.0f + 1.0f, 5.0f});
        on.move(w, {0.0f, -3.0f, 0.0f});
        EXPECT_EQ(on.grounded(), k.walkable) << k.degrees;
    }
}

TEST_F(ControllerTest, SteepSlopeSlidesDownInsteadOfHolding) {
    addRamp(world, 65.0f);
    CapsuleController c({}, {0.0f, 5.5f, 2.0f});
    const float startZ = c.position().z;
    for (int i = 0; i < 40; ++i)
        c.move(world, {0.0f, -0.2f, 0.0f});
    EXPECT_LT(c.position().z, startZ - 0.5f);  // slid off toward the foot
    EXPECT_LT(c.position().y, 1.0f);
}

TEST_F(ControllerTest, CornersHoldStillWithoutShaking) {
    // Two walls meeting ahead, ridden straight into the corner. Each wall is a thin box turned
    // about y; its face toward the rider passes through the corner point (0, 0, 5).
    for (float opening : {90.0f, 60.0f, 30.0f}) {
        CollisionWorld w;
        addGround(w, Ground::Box);
        for (float side : {-1.0f, 1.0f}) {
            const float a = glm::radians(side * (90.0f - opening * 0.5f));
            const glm::quat turn = glm::angleAxis(a, glm::vec3(0, 1, 0));
            const glm::vec3 along = turn * glm::vec3(side, 0.0f, 0.0f);  // away from the corner
            const glm::vec3 back = turn * glm::vec3(0.0f, 0.0f, 1.0f);   // into the wall
            w.addBox({glm::vec3(0.0f, 1.5f, 5.0f) + along * 4.0f + back * 0.25f,
                      turn,
                      {4.0f, 1.5f, 0.25f}});
        }
        CapsuleController c({}, {0.3f, 0.5f, 0.0f});  // a little off the corner's axis
        settle(w, c);
        walk(w, c, {0.0f, 0.0f, 0.15f}, 60);
        const glm::vec3 rest = c.position();
        SCOPED_TRACE(::testing::Message() << "opening " << opening);
        // Wedged in: the capsule keeps its gap to both faces, so its centre sits
        // (r + skin) / sin(half-angle) in front of the corner.
        const float expected = 5.0f - (kRadius + kSkin) / std::sin(glm::radians(opening * 0.5f));
        EXPECT_NEAR(rest.z, expected, 0.05f);
        EXPECT_NEAR(rest.x, 0.0f, 0.05f);
        for (int i = 0; i < 20; ++i) {
            c.move(w, {0.0f, -0.02f, 0.15f});
            EXPECT_NEAR(c.position().x, rest.x, 1e-4f);
            EXPECT_NEAR(c.position().z, rest.z, 1e-4f);
            EXPECT_TRUE(c.grounded());
        }
    }
}

TEST_F(ControllerTest, RampIntoWallStaysOnTheRamp) {
    // Height gained on a slope is given up when a wall stops the motion: the capsule must not
    // creep up the wall face.
    addRamp(world, 30.0f);
    addBlock(world, {-5.0f, 0.0f, 3.0f}, {5.0f, 6.0f, 4.0f});
    CapsuleController c = standing(0.0f, -1.0f);
    for (int i = 0; i < 40; ++i) {  // onto the ramp, up it and into the wall
        c.move(world, {0.0f, -0.02f, 0.17f});
        ASSERT_TRUE(c.grounded()) << "move " << i << " at z " << c.position().z;
    }
    EXPECT_LT(c.position().z, 3.0f - kRadius);
    EXPECT_GT(c.position().z, 3.0f - kRadius - 2.0f * kSkin);
    // Resting on the ramp: the capsule bottom is at most a skin width above the slope under
    // the bottom sphere's contact point.
    const float a = glm::radians(30.0f);
    const float sphereY = std::tan(a) * c.position().z + kRadius / std::cos(a);
    EXPECT_NEAR(c.position().y + kRadius, sphereY, 2.0f * kSkin);
}

TEST_F(ControllerTest, CeilingStopsRiseAndReportsAbove) {
    addBlock(world, {-5.0f, 3.0f, -5.0f}, {5.0f, 4.0f, 5.0f});
    CapsuleController c = standing(0.0f, 0.0f);
    const CollisionFlags flags = c.move(world, {0.0f, 5.0f, 0.0f});
    EXPECT_TRUE(flags.above);
    EXPECT_FALSE(flags.below);
    EXPECT_LT(c.position().y + 2.0f, 3.0f);
    EXPECT_GT(c.position().y + 2.0f, 3.0f - 2.0f * kSkin);
}

TEST_F(ControllerTest, DisabledControllerDoesNothing) {
    addBlock(world, {-5.0f, 0.0f, 2.0f}, {5.0f, 3.0f, 3.0f});
    CapsuleController c = standing(0.0f, 0.0f);
    ASSERT_TRUE(c.grounded());
    const glm::vec3 before = c.position();
    c.setEnabled(false);
    EXPECT_FALSE(c.grounded());
    EXPECT_FALSE(c.move(world, {0.0f, -1.0f, 10.0f}).any());
    EXPECT_EQ(c.position(), before);
    c.setEnabled(true);
    EXPECT_TRUE(c.move(world, {0.0f, -0.02f, 10.0f}).sides);
}

TEST_F(ControllerTest, RotatedBoxBlocksAtItsTurnedFace) {
    // A cube turned 45 degrees about y presents an edge toward -z at z = 5 - sqrt(2).
    const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    world.addBox({{0.0f, 1.0f, 5.0f}, turn, {1.0f, 1.0f, 1.0f}});
    CapsuleController c = standing(0.0f, 0.0f);
    c.move(world, {0.0f, -0.02f, 10.0f});
    EXPECT_NEAR(c.position().z, 5.0f - std::sqrt(2.0f) - kRadius - kSkin, 0.02f);
    // Slightly off centre the edge deflects it to the side.
    CapsuleController side = standing(0.3f, 0.0f);
    walk(world, side, {0.0f, 0.0f, 0.17f}, 60);
    EXPECT_GT(side.position().x, 1.0f);
}

TEST_F(ControllerTest, ColliderChangesApplyToTheNextMove) {
    const ColliderId wall = addBlock(world, {-5.0f, 0.0f, 2.0f}, {5.0f, 3.0f, 3.0f});
    CapsuleController c = standing(0.0f, 0.0f);
    ASSERT_TRUE(world.setEnabled(wall, false));
    c.move(world, {0.0f, -0.02f, 1.0f});
    EXPECT_NEAR(c.position().z, 1.0f, 1e-4f);  // passes where the wall was
    ASSERT_TRUE(world.setEnabled(wall, true));
    c.move(world, {0.0f, -0.02f, 5.0f});
    EXPECT_LT(c.position().z, 2.0f - kRadius);
    // Moved away: the way is free; moved onto the capsule: it is pushed out.
    ASSERT_TRUE(world.setTransform(wall, {0.0f, 1.5f, 20.0f}, {1, 0, 0, 0}));
    c.move(world, {0.0f, -0.02f, 5.0f});
    EXPECT_GT(c.position().z, 6.0f);
    const float z = c.position().z;
    ASSERT_TRUE(world.setTransform(wall, {0.0f, 1.5f, z + 0.8f}, {1, 0, 0, 0}));
    EXPECT_TRUE(c.move(world, {0.0f, -0.02f, 0.0f}).sides);
    EXPECT_LE(c.position().z, z + 0.8f - 0.5f - kRadius + 1e-3f);
    ASSERT_TRUE(world.remove(wall));
    c.move(world, {0.0f, -0.02f, 5.0f});
    EXPECT_GT(c.position().z, z + 3.0f);
}

TEST_F(ControllerTest, BadInputFallsBackSafely) {
    CapsuleSettings broken;
    broken.radius = -1.0f;
    broken.height = std::numeric_limits<float>::quiet_NaN();
    broken.slopeLimit = 400.0f;
    broken.skinWidth = -0.5f;
    const CapsuleSettings used = broken.sanitized();
    EXPECT_EQ(used.radius, CapsuleSettings{}.radius);
    EXPECT_EQ(used.height, CapsuleSettings{}.height);
    EXPECT_EQ(used.slopeLimit, 90.0f);
    EXPECT_EQ(used.skinWidth, 0.0f);
    CapsuleSettings squat;
    squat.height = 0.2f;  // shorter than its own caps: becomes a sphere
    EXPECT_EQ(squat.sanitized().height, 2.0f * squat.radius);

    CapsuleController c = standing(0.0f, 0.0f);
    const glm::vec3 before = c.position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.move(world, {nan, 0.0f, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(c.position(), before);
    c.setPosition({nan, 0.0f, 0.0f});
    EXPECT_EQ(c.position(), before);
}

// Same calls in two fresh worlds must give bit-identical positions.
TEST(ControllerDeterminism, SameCallsSamePositions) {
    const auto run = [] {
        CollisionWorld w;
        addGround(w, Ground::Box);
        addBlock(w, {-1.0f, 0.0f, 4.0f}, {1.0f, 0.25f, 5.0f});
        addBlock(w, {2.0f, 0.0f, 0.0f}, {2.5f, 2.0f, 12.0f});
        addRamp(w, 25.0f);
        w.addTrigger({{0.0f, 1.0f, 8.0f}, {1, 0, 0, 0}, {3.0f, 1.0f, 0.1f}}, 7);
        CapsuleController c({}, {0.0f, 2.0f, -3.0f});
        std::vector<glm::vec3> positions;
        for (int i = 0; i < 300; ++i) {
            const float t = static_cast<float>(i) * 0.05f;
            c.move(w, {0.1f * std::sin(t), (i % 40 == 0) ? 0.6f : -0.05f, 0.13f});
            positions.push_back(c.position());
        }
        return positions;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(glm::vec3)), 0) << "move " << i;
    }
}

}  // namespace
}  // namespace cr::physics
