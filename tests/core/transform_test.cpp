// Transforms: the sign of turns, Euler angles, parents, looking at points.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/world.h"

namespace cr {
namespace {

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Gives the shorter way round between two angles, from 0 to 180 degrees. For 359.99 and 0.01 the
// plain difference is 359.98, and the result is 0.02.
float angleGap(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

TEST(Transform, APositiveTurnAboutUpIsClockwiseSeenFromAbove) {
    World world;
    Entity& e = world.create("E");
    e.turn(kUp, 90.0f);
    // Clockwise from above: forward (+z) swings toward right (+x).
    expectNear(e.forward(), kRight);
    EXPECT_NEAR(e.heading(), 90.0f, 1e-3f);
    // From 90 this leads to -90, which heading reports as 270.
    e.turn(kUp, -180.0f, Space::World);
    expectNear(e.forward(), -kRight);
    EXPECT_NEAR(e.heading(), 270.0f, 1e-3f);
}

TEST(Transform, EulerAnglesRoundTrip) {
    // The x angles stay away from 90 and -90 degrees, where y and z turn about the same axis and
    // the angles read back need not match those set.
    const glm::vec3 cases[] = {{0, 0, 0},    {0, 90, 0},   {10, 20, 30},
                               {45, 200, 0}, {350, 10, 5}, {0, 359, 0}};
    World world;
    Entity& e = world.create("E");
    for (const glm::vec3& c : cases) {
        e.setEulerAngles(c);
        const glm::vec3 back = e.eulerAngles();
        EXPECT_LT(angleGap(back.x, c.x), 1e-2f) << c.x << " " << c.y << " " << c.z;
        EXPECT_LT(angleGap(back.y, c.y), 1e-2f) << c.x << " " << c.y << " " << c.z;
        EXPECT_LT(angleGap(back.z, c.z), 1e-2f) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(Transform, ZIsAppliedFirstThenXThenY) {
    World world;
    Entity& e = world.create("E");
    // The order matters here: with y first, forward would swing to +x and the x turn would leave
    // it there.
    e.setEulerAngles({90, 90, 0});
    // x 90 tips forward down to -y; the y turn leaves a vertical direction alone.
    expectNear(e.forward(), {0, -1, 0});
    // With y first, up would stay put and the z turn would end at -x instead of +z.
    e.setEulerAngles({0, 90, 90});
    // z 90 rolls up toward -x; y 90 then turns -x to +z.
    expectNear(e.up(), {0, 0, 1});
}

TEST(Transform, ChildrenFollowTheirParent) {
    World world;
    Entity& parent = world.create("P");
    Entity& child = world.create("C", &parent);
    child.setLocalPosition({0, 0, 2});
    parent.setPosition({10, 0, 0});
    parent.turn(kUp, 90.0f);
    // The parent's turn carries the child's local +z offset of 2 to +x, so 10 + 2 = 12.
    expectNear(child.position(), {12, 0, 0});
    expectNear(child.forward(), kRight);
    child.setPosition({0, 5, 0});
    expectNear(child.position(), {0, 5, 0});
    // Detaching must rewrite the local values so that world position and facing stay the same.
    child.setParent(nullptr);
    expectNear(child.position(), {0, 5, 0});
    expectNear(child.forward(), kRight);
}

TEST(Transform, TurnAboutAPointMovesAndTurns) {
    World world;
    Entity& cam = world.create("Cam");
    cam.setPosition({0, 2, -10});
    // The offset from the pivot is (0, 2, -10). A quarter turn about up takes -z to -x and leaves
    // the height, giving (-10, 2, 0).
    cam.turnAbout({0, 0, 0}, kUp, 90.0f);
    expectNear(cam.position(), {-10, 2, 0});
    expectNear(cam.forward(), kRight);
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    World world;
    Entity& cam = world.create("Cam");
    cam.setPosition({0, 5, -10});
    cam.lookAt({0, 0, 0});
    expectNear(cam.forward(), glm::normalize(glm::vec3(0, -5, 10)));
    EXPECT_NEAR(cam.right().y, 0.0f, 1e-5f);  // no roll
    EXPECT_GT(cam.up().y, 0.0f);
    const glm::vec3 before = cam.forward();
    // The direction to its own position has zero length and cannot be normalized, so the old
    // rotation has to stand.
    cam.lookAt(cam.position());  // looking at itself changes nothing
    expectNear(cam.forward(), before);
}

TEST(Transform, DirectionToWorldIgnoresScaleAndPosition) {
    World world;
    Entity& e = world.create("E");
    e.setPosition({5, 5, 5});
    e.setLocalScale({3, 3, 3});
    e.turn(kUp, 90.0f);
    // Applying the scale would give length 3, and applying the position would shift the result by
    // 5 on each axis.
    expectNear(e.directionToWorld({0, 0, 1}), {1, 0, 0});
}

}  // namespace
}  // namespace cr
