/*
 * Edits a CollisionWorld through the ids it hands out and checks the effect from both sides:
 * through its own accessors, and through the Bullet world underneath by ray tests and object
 * counts. An id pairs a slot with a generation, and a stale, unknown or refused edit has to leave
 * everything as it was. Triggers share the ids and edits of solid boxes but stay out of solid
 * queries. The revision number ties these together by changing on each accepted edit.
 */
#include "platform/physics/collision_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <gtest/gtest.h>

#include <limits>

namespace cr::physics {
namespace {

// A cube of side 1 around the origin: the last three numbers are half extents, and the rotation is
// the identity, w first.
const BoxShape kUnitBox{{0.0f, 0.0f, 0.0f}, {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f}};

// Whether a vertical ray down through (x, z) hits a solid collider.
bool solidBelow(const CollisionWorld& world, float x, float z) {
    const btVector3 from(x, 50.0f, z);
    const btVector3 to(x, -50.0f, z);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    // Restricts the ray to the solid group, so trigger zones do not count as hits. The ray runs
    // from y = 50 to -50 and sees nothing outside that span.
    ray.m_collisionFilterMask = kSolidGroup;
    world.bullet().rayTest(from, to, ray);
    return ray.hasHit();
}

TEST(CollisionWorld, StaleIdsAreIgnoredAndNeverReachTheSlotsNextCollider) {
    CollisionWorld world;
    const ColliderId old = world.addBox(kUnitBox);
    ASSERT_TRUE(old.valid());
    ASSERT_TRUE(world.remove(old));
    EXPECT_FALSE(world.contains(old));
    EXPECT_EQ(world.size(), 0u);

    // Made a trigger with its own value so that a mix-up shows: if the old id still reached this
    // slot, kind and userValue below would return something.
    const ColliderId fresh = world.addTrigger(kUnitBox, 42);
    EXPECT_EQ(fresh.slot, old.slot);  // the slot is reused...
    EXPECT_NE(fresh, old);            // ...under a new generation

    EXPECT_FALSE(world.remove(old));
    EXPECT_FALSE(world.setEnabled(old, false));
    EXPECT_FALSE(world.setTransform(old, {1, 2, 3}, {1, 0, 0, 0}));
    EXPECT_FALSE(world.isEnabled(old));
    EXPECT_FALSE(world.kind(old).has_value());
    EXPECT_FALSE(world.userValue(old).has_value());
    // The new collider was not touched by any of that.
    EXPECT_TRUE(world.contains(fresh));
    EXPECT_TRUE(world.isEnabled(fresh));
    EXPECT_EQ(world.userValue(fresh), 42u);
    EXPECT_EQ(world.kind(fresh), ColliderKind::Trigger);

    EXPECT_FALSE(world.contains(ColliderId{}));
    // Slot 999 was never handed out, so the lookup has to check the range before it reads a slot.
    EXPECT_FALSE(world.remove(ColliderId{999, 1}));
}

TEST(CollisionWorld, RejectsShapesThatAreNotBoxes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        BoxShape box;
    };
    // Each row spoils one field and keeps the others valid, so a refusal can only come from the
    // field named.
    const Case cases[] = {
        {"zero extent", {{0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1}}},
        {"negative extent", {{0, 0, 0}, {1, 0, 0, 0}, {1, -1, 1}}},
        {"nan centre", {{nan, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}}},
        {"infinite extent", {{0, 0, 0}, {1, 0, 0, 0}, {inf, 1, 1}}},
        {"zero rotation", {{0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1}}},
        {"nan rotation", {{0, 0, 0}, {nan, 0, 0, 0}, {1, 1, 1}}},
    };
    CollisionWorld world;
    for (const Case& c : cases) {
        EXPECT_FALSE(world.addBox(c.box).valid()) << c.name;
        EXPECT_FALSE(world.addTrigger(c.box, 1).valid()) << c.name;
    }
    EXPECT_FALSE(world.addGroundPlane(nan).valid());
    EXPECT_EQ(world.size(), 0u);
    // Asked of Bullet as well, so a refused shape may not leave a half-made object behind.
    EXPECT_EQ(world.bullet().getNumCollisionObjects(), 0);

    const ColliderId box = world.addBox(kUnitBox);
    EXPECT_FALSE(world.setTransform(box, {inf, 0, 0}, {1, 0, 0, 0}));
    EXPECT_FALSE(world.setTransform(box, {0, 0, 0}, {0, 0, 0, 0}));
    // Both refused calls also carried a valid half, a rotation or a position; neither may be
    // applied on its own.
    EXPECT_TRUE(solidBelow(world, 0.0f, 0.0f));  // unchanged by the refused moves
}

TEST(CollisionWorld, EnableMoveAndRemoveChangeWhatQueriesFind) {
    CollisionWorld world;
    const ColliderId box = world.addBox(kUnitBox);
    ASSERT_TRUE(solidBelow(world, 0.0f, 0.0f));

    ASSERT_TRUE(world.setEnabled(box, false));
    EXPECT_FALSE(world.isEnabled(box));
    EXPECT_FALSE(solidBelow(world, 0.0f, 0.0f));
    // Moving a disabled collider is remembered for when it comes back.
    ASSERT_TRUE(world.setTransform(box, {10.0f, 0.0f, 0.0f}, {1, 0, 0, 0}));
    ASSERT_TRUE(world.setEnabled(box, true));
    // Back in the world at its new place: the old spot at x = 0 has to be empty and x = 10 hit.
    EXPECT_FALSE(solidBelow(world, 0.0f, 0.0f));
    EXPECT_TRUE(solidBelow(world, 10.0f, 0.0f));

    // A rotated move: a 0.5-half-extent cube turned 45 degrees reaches 0.7 along x.
    const glm::quat turn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    ASSERT_TRUE(world.setTransform(box, {0.0f, 0.0f, 0.0f}, turn));
    // Turned by 45 degrees, the cube covers |x| + |z| up to 0.707. So (0.65, 0) is inside, though
    // the unturned cube ends at 0.5, and the old corner (0.5, 0.5), with a sum of 1, is outside.
    EXPECT_TRUE(solidBelow(world, 0.65f, 0.0f));
    EXPECT_FALSE(solidBelow(world, 0.5f, 0.5f));

    ASSERT_TRUE(world.remove(box));
    EXPECT_FALSE(solidBelow(world, 0.0f, 0.0f));
    EXPECT_EQ(world.bullet().getNumCollisionObjects(), 0);
}

TEST(CollisionWorld, TriggerZonesNeverBlockSolidQueries) {
    CollisionWorld world;
    const ColliderId zone = world.addTrigger(kUnitBox, 7);
    EXPECT_FALSE(solidBelow(world, 0.0f, 0.0f));
    const auto info = world.describe(world.bullet().getCollisionObjectArray()[0]);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->id, zone);
    EXPECT_EQ(info->kind, ColliderKind::Trigger);
    EXPECT_EQ(info->userValue, 7u);

    // Disabling and enabling again marks the zone as a new activation.
    const std::uint32_t first = info->activation;
    world.setEnabled(zone, false);
    world.setEnabled(zone, true);
    // Described afresh, since info still holds the values from before. Only a difference is
    // required, not a particular next number.
    EXPECT_NE(world.describe(world.bullet().getCollisionObjectArray()[0])->activation, first);

    // Objects the world did not make are not described.
    btCollisionObject foreign;
    EXPECT_FALSE(world.describe(&foreign).has_value());
    EXPECT_FALSE(world.describe(nullptr).has_value());
}

TEST(CollisionWorld, RevisionChangesWithEveryEditAndOnlyThen) {
    CollisionWorld world;
    CollisionWorld other;
    // Two worlds that are both still empty already differ, so a remembered revision cannot match
    // another world by chance.
    EXPECT_NE(world.revision(), other.revision());  // unique across worlds
    std::uint64_t seen = world.revision();
    // Each call also moves the baseline, so it reports only the edits since the previous call.
    // Call it once after each step, or a later check would pick up an earlier edit.
    const auto changed = [&] {
        const bool result = world.revision() != seen;
        seen = world.revision();
        return result;
    };
    const ColliderId box = world.addBox(kUnitBox);
    EXPECT_TRUE(changed());
    // Pure queries, including one that finds nothing, must leave the revision alone.
    world.contains(box);
    world.describe(nullptr);
    EXPECT_FALSE(changed());
    world.setTransform(box, {1, 0, 0}, {1, 0, 0, 0});
    EXPECT_TRUE(changed());
    world.setEnabled(box, false);
    EXPECT_TRUE(changed());
    world.setEnabled(box, true);
    EXPECT_TRUE(changed());
    world.setTransform(ColliderId{}, {1, 0, 0}, {1, 0, 0, 0});  // refused: no change
    EXPECT_FALSE(changed());
    world.remove(box);
    EXPECT_TRUE(changed());
}

TEST(CollisionWorld, MovesWithItsColliders) {
    CollisionWorld a;
    const ColliderId box = a.addBox(kUnitBox);
    CollisionWorld b = std::move(a);
    // The id was issued by a but is used on b: ids have to survive the move, and so do the Bullet
    // objects that the ray finds.
    EXPECT_TRUE(b.contains(box));
    EXPECT_TRUE(solidBelow(b, 0.0f, 0.0f));
}

}  // namespace
}  // namespace cr::physics
