// The CapsuleBody component and the static colliders through real frames: placement by the
// object, move flags, bodies that cannot move, colliders following their objects, and
// determinism.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_world.h"

namespace cr::test {
namespace {

// Resting heights are compared with this tolerance because the capsule stops slightly above a
// surface, not on it.
constexpr float kRestGap = 0.03f;  // skin width plus the sweep's slack

// Sets the rider's script to move its body by `step` every frame, whatever the frame time. The
// small downward part keeps it pressed to the ground. The step is captured by value, and a second
// call replaces the motion set by the first.
void rideAlong(Entity& rider, const glm::vec3& step) {
    rider.component<Script>()->frame = [step](Script& s) {
        s.entity().component<CapsuleBody>()->move(step + glm::vec3(0.0f, -0.02f, 0.0f));
    };
}

TEST(CapsuleBody, APlacedObjectMovesOnFromItsNewPlace) {
    // As the level start does it: the body starts disabled, the object is placed on the start
    // marker, then the body is enabled. And once more while it is enabled.
    for (const bool enabledWhilePlaced : {false, true}) {
        SCOPED_TRACE(enabledWhilePlaced ? "placed while enabled" : "placed, then enabled");
        PhysicsWorld w;
        w.ground();
        // Lies between the first ride, which ends at z = 0.2, and the new place at z = 20, so it
        // would be reported if the placement were swept like a move.
        w.gate("OnTheWay", 10.0f, 1.0f);
        w.gate("AtTheStart", 20.0f, 4.0f);
        Entity& rider = w.rider();
        CapsuleBody& body = *rider.component<CapsuleBody>();
        rideAlong(rider, {0.0f, 0.0f, 0.1f});
        w.frames(2);
        EXPECT_NEAR(rider.position().z, 0.2f, 1e-4f);

        if (!enabledWhilePlaced) body.setEnabled(false);
        rider.setPosition({3.0f, 0.0f, 20.0f});
        // The turn must not change the ride: steps are in world axes, so the next frame still adds
        // 0.1 to z and leaves x at 3.
        rider.setRotation(glm::angleAxis(glm::radians(90.0f), kUp));
        body.setEnabled(true);
        w.frames(1);
        EXPECT_NEAR(rider.position().x, 3.0f, 1e-4f);
        EXPECT_NEAR(rider.position().z, 20.1f, 1e-4f);
        // Zones at the new place are reported by that move; the way there is not swept.
        EXPECT_EQ(w.journal.contacts(), Lines{"AtTheStart"});
        EXPECT_TRUE(body.isGrounded());
    }
}

TEST(CapsuleBody, MoveFlagsSayWhatTheCapsuleTouched) {
    struct Case {
        std::string name;
        glm::vec3 feet;
        glm::vec3 move;
        // The initialisers below give the flags in the order sides, above, below.
        MoveFlags expected;
    };
    // Ground at 0, a wall whose near face is at z = 2, a ceiling from y = 3 over x > 5.
    const Case cases[] = {
        {"standing, pushed down", {0, 0, 0}, {0, -0.1f, 0}, {false, false, true}},
        {"walking into the wall", {0, 0, 1.2f}, {0, -0.02f, 1.0f}, {true, false, true}},
        {"jumping into the ceiling", {8, 0, 0}, {0, 2.0f, 0}, {false, true, false}},
        {"in the air, crossing", {0, 5, -5}, {0.5f, 0, 0}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.ground();
        // A box is given by its centre and full size: 2.5 less half of 1 puts the near face at z =
        // 2.
        w.box("Wall", {0, 1.5f, 2.5f}, {4, 3, 1});
        w.box("Ceiling", {10, 4, 0}, {10, 2, 10});
        Entity& rider = w.rider(c.feet);
        // Called directly, without running a frame: the flags come back from the move itself.
        const MoveFlags f = rider.component<CapsuleBody>()->move(c.move);
        EXPECT_EQ(f.sides, c.expected.sides);
        EXPECT_EQ(f.above, c.expected.above);
        EXPECT_EQ(f.below, c.expected.below);
        EXPECT_EQ(rider.component<CapsuleBody>()->isGrounded(), c.expected.below);
    }
}

// A move that cannot happen must leave no trace: no flags, no change of place, no velocity and no
// contact waiting to be reported.
TEST(CapsuleBody, DoesNothingWhenItCannotMove) {
    enum class Why { Disabled, Inactive, NoPhysics };
    for (const Why why : {Why::Disabled, Why::Inactive, Why::NoPhysics}) {
        // A plain World instead of the PhysicsWorld helper, because one case needs a world in
        // which physics was never installed.
        World world;
        world.setLogToStderr(false);
        if (why != Why::NoPhysics) installPhysics(world);
        world.create("Ground").add<GroundPlane>();
        // Spans z = -2 to 2. The move below would go from -5 to 5 straight through it, so a sweep
        // made by mistake would leave a pending contact.
        world.create("Zone").add<TriggerZone>().size = {4, 4, 4};
        Entity& rider = world.create("Rider");
        rider.setPosition({0, 0, -5});
        auto& body = rider.add<CapsuleBody>();
        auto& motor = rider.add<CapsuleMotor>();
        // With a jump requested, a motor that ran in spite of the obstacle would show a velocity
        // other than zero.
        motor.setJumpInput(true);
        if (why == Why::Disabled) body.setEnabled(false);
        if (why == Why::Inactive) rider.setActive(false);
        for (int i = 0; i < 5; ++i)
            world.runFrame(0.02);
        const MoveFlags f = body.move({0, -0.5f, 10.0f});
        world.runFrame(0.02);
        EXPECT_FALSE(f.sides || f.above || f.below);
        EXPECT_FALSE(body.isGrounded());
        EXPECT_EQ(rider.position(), glm::vec3(0, 0, -5));
        EXPECT_EQ(motor.velocity(), glm::vec3(0.0f));
        // The system is absent in the NoPhysics case, so there is no queue to check.
        if (PhysicsSystem* physics = world.system<PhysicsSystem>()) {
            EXPECT_EQ(physics->pendingContacts(), 0u);
        }
    }
}

TEST(CapsuleBody, FieldsChangedAtRunTimeShapeTheNextMove) {
    PhysicsWorld w;
    w.ground();
    w.box("Wall", {0, 1.5f, 5.5f}, {4, 3, 1});  // near face at z = 5
    Entity& rider = w.rider();
    CapsuleBody& body = *rider.component<CapsuleBody>();
    // Changed after the component was added, so the move has to take up the new values instead of
    // those it started with.
    body.radius = 1.0f;
    body.skinWidth = 0.05f;
    rideAlong(rider, {0, 0, 0.5f});
    // Twenty steps of 0.5 would reach z = 10, so it is the wall that stops the rider, at 5 - 1 -
    // 0.05 = 3.95.
    w.frames(20);
    EXPECT_NEAR(rider.position().z, 5.0f - 1.0f - 0.05f, 0.01f);
    EXPECT_EQ(body.controller().settings().radius, 1.0f);
}

// Where the rider, riding from the origin along `direction`, is stopped by the wall a case
// builds.
struct WallCase {
    std::string name;
    // Runs before the rider is created and before the first frame.
    std::function<void(PhysicsWorld&)> build;
    glm::vec3 direction;
    float stop;  // along `direction`
    // Runs after one frame, when the collider has already been in use in its old state, so the
    // case fails if a later change is not picked up.
    std::function<void(PhysicsWorld&)> afterFirstFrame = nullptr;
};

TEST(SolidBox, FollowsItsObjectsWorldPositionRotationAndScale) {
    // The wall is 0.2 thick and centred at 4, which puts its face at 3.9 and the rider's stop at
    // 3.38.
    const float stop = 3.9f - 0.5f - 0.02f;  // face at 3.9, less radius and skin
    const glm::vec3 wall{10, 2, 0.2f};
    const WallCase cases[] = {
        {"placed",
         [&](PhysicsWorld& w) {
             w.box("Wall", {0, 1, 4}, wall);
         },
         {0, 0, 1},
         stop},
        {"centre offset",
         [&](PhysicsWorld& w) {
             w.box("Wall", {0, 1, 0}, wall).component<SolidBox>()->center = {0, 0, 4};
         },
         {0, 0, 1},
         stop},
        {"turned about up",
         [&](PhysicsWorld& w) {
             // A quarter turn lays the 10 wide side along z and turns the thin side to x, so
             // riding along x meets the same face distance.
             w.box("Wall", {4, 1, 0}, wall).setLocalEulerAngles({0, 90, 0});
         },
         {1, 0, 0},
         stop},
        {"scaled",
         [&](PhysicsWorld& w) {
             // Five times 0.2 is a thickness of 1, so the face comes forward to 3.5 and the stop
             // to 2.98.
             w.box("Wall", {0, 1, 4}, wall).setLocalScale({1, 1, 5});
         },
         {0, 0, 1},
         3.5f - 0.52f},
        {"under a turned, scaled parent",
         [&](PhysicsWorld& w) {
             Entity& parent = w.world.create("Fence");
             parent.setLocalEulerAngles({0, 90, 0});
             parent.setLocalScale(glm::vec3(2.0f));
             // Local -x turns to +z; every length doubles.
             Entity& rail = w.box("Rail", {0, 0, 0}, {0.1f, 1, 5}, &parent);
             // Turned and doubled by the parent, this becomes (0, 1, 4) in the world, and the
             // rail's 0.1 by 1 by 5 becomes 0.2 by 2 by 10: the same wall as in the first case.
             rail.setLocalPosition({-2.0f, 0.5f, 0});
         },
         {0, 0, 1},
         stop},
        {"moved after it was enabled",
         [&](PhysicsWorld& w) {
             // At z = 40 the wall is beyond the rider's reach of 10, so a collider left at its old
             // place would not stop it.
             w.box("Wall", {0, 1, 40}, wall);
         },
         {0, 0, 1},
         stop,
         [](PhysicsWorld& w) {
             w.world.findByName("Wall")->setPosition({0, 1, 4});
         }},
        {"its parent moved after it was enabled",
         [&](PhysicsWorld& w) {
             Entity& parent = w.world.create("Fence");
             parent.setPosition({0, 0, 40});
             w.box("Rail", {0, 1, 40}, wall, &parent);
         },
         {0, 0, 1},
         stop,
         [](PhysicsWorld& w) {
             // The rail shares its parent's z, so moving the parent from 40 to 4 brings the rail
             // to 4 as well, though the rail itself is not touched.
             w.world.findByName("Fence")->setPosition({0, 0, 4});
         }},
        {"resized after it was enabled",
         [&](PhysicsWorld& w) {
             w.box("Wall", {0, 1, 4}, wall);
         },
         {0, 0, 1},
         3.5f - 0.52f,
         [](PhysicsWorld& w) {
             // The thickness grows from 0.2 to 1. With the old size the rider would stop at 3.38
             // instead of 2.98.
             w.world.findByName("Wall")->component<SolidBox>()->size = {10, 2, 1};
         }},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.ground();
        c.build(w);
        Entity& rider = w.rider();
        w.frames(1);
        if (c.afterFirstFrame) c.afterFirstFrame(w);
        rideAlong(rider, c.direction * 0.25f);
        // Forty steps of 0.25 cover 10, well past every expected stop.
        w.frames(40);
        // The projection onto the direction lets the cases along x and along z share one check.
        EXPECT_NEAR(glm::dot(rider.position(), c.direction), c.stop, 0.01f);
    }
}

TEST(SolidBox, AnEmptySizeIsReportedOnceAndCollidesWithNothing) {
    PhysicsWorld w;
    w.ground();
    // A size of 0 in one direction is enough to make the box empty.
    Entity& wall = w.box("Wall", {0, 1, 2}, {10, 2, 0});
    EXPECT_FALSE(wall.component<SolidBox>()->colliderId().valid());
    Entity& rider = w.rider();
    rideAlong(rider, {0, 0, 0.25f});
    w.frames(20);
    // Twenty steps of 0.25 in full: the rider went through the place of the wall at z = 2.
    EXPECT_NEAR(rider.position().z, 5.0f, 1e-3f);
    int warnings = 0;
    // The frames above gave the warning twenty chances to repeat, so the count shows that it came
    // once and not every frame.
    for (const auto& line : w.world.trace().lines()) {
        if (line.value("event", "") == "log" &&
            line.value("value", "").find("\"Wall\" has an empty") != std::string::npos) {
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 1);
    // Given a size, it starts to block.
    wall.component<SolidBox>()->size = {10, 2, 0.2f};
    rideAlong(rider, {0, 0, -0.25f});
    w.frames(20);
    // Now the rider comes back from z = 5 and meets the far face at 2.1, so radius and skin are
    // added instead of taken away.
    EXPECT_NEAR(rider.position().z, 2.1f + 0.52f, 0.01f);
}

TEST(GroundPlane, StandsAtItsObjectsHeightAndFollowsIt) {
    PhysicsWorld w;
    Entity& ground = w.ground(2.0f);
    Entity& rider = w.rider({0, 3, 0});
    // With the downward part of rideAlong this is 0.22 a frame, or 2.2 in ten frames: from a
    // height of 3 the rider would sink below 2 without the ground.
    rideAlong(rider, {0, -0.2f, 0});
    w.frames(10);
    EXPECT_NEAR(rider.position().y, 2.0f, kRestGap);
    EXPECT_TRUE(rider.component<CapsuleBody>()->isGrounded());
    ground.setPosition({7, 1, 3});  // only the height counts
    w.frames(10);
    EXPECT_NEAR(rider.position().y, 1.0f, kRestGap);
    // The plane was moved in place; following its object did not add a second collider.
    EXPECT_EQ(w.physics->colliderCount(), 1u);
    ground.setActive(false);
    w.frames(10);
    EXPECT_LT(rider.position().y, 0.0f);
    // Both the system's own count and the collision world must drop the plane, or an inactive
    // ground would go on holding bodies.
    EXPECT_EQ(w.physics->colliderCount(), 0u);
    EXPECT_EQ(w.physics->collisionWorld().size(), 0u);
}

TEST(PhysicsSystem, InstalledLateItTakesInTheLiveCollidersAndOnlyOnce) {
    World world;
    world.setLogToStderr(false);
    world.create("Ground").add<GroundPlane>();
    world.create("Gate").add<TriggerZone>().size = {4, 4, 1};
    world.create("Off").add<SolidBox>().setEnabled(false);
    Entity& rider = world.create("Rider");
    rider.setPosition({0, 1, -3});
    auto& body = rider.add<CapsuleBody>();
    // A frame without physics first, so the components are already live when the system arrives.
    world.runFrame(0.02);

    PhysicsSystem& physics = installPhysics(world);
    // A second install returns the same system. The counts below follow both calls, so they also
    // show that nothing was registered twice. They cover the ground and the gate but not the
    // disabled box.
    EXPECT_EQ(&installPhysics(world), &physics);
    EXPECT_EQ(physics.colliderCount(), 2u);
    EXPECT_EQ(physics.collisionWorld().size(), 2u);
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 0.2 are more than the starting height of 1, so the rider reaches the ground
        // that existed before the system did.
        body.move({0, -0.2f, 0.5f});
        world.runFrame(0.02);
    }
    EXPECT_TRUE(body.isGrounded());
    EXPECT_NEAR(rider.position().y, 0.0f, kRestGap);
}

// The same course, the same input and the same frame times: the same positions.
std::vector<glm::vec3> rideScripted(std::vector<std::string>& contacts) {
    PhysicsWorld w;
    w.ground();
    w.box("Ledge", {0, 0.1f, 6}, {6, 0.2f, 2});  // low enough to step onto
    w.box("Wall", {2.5f, 1, 14}, {3, 2, 0.4f});  // slid along
    for (int i = 0; i < 6; ++i)
        w.gate("Gate" + std::to_string(i), 3.0f + 3.0f * static_cast<float>(i), 0.3f);
    Entity& rider = w.rider();
    auto& motor = rider.add<CapsuleMotor>();
    motor.gravity = 20.0f;
    // The script reads this variable by reference while the loop below advances it, so steering
    // and jumping depend on the frame number and not on a clock.
    int frame = 0;
    rider.component<Script>()->frame = [&](Script& s) {
        const float dt = static_cast<float>(s.world().clock().frameTime());
        // Steers 0.3 one way for 20 frames and 0.2 the other way for the next 20, a net drift
        // toward the wall at positive x.
        const float side = (frame / 20) % 2 == 0 ? 0.3f : -0.2f;
        s.entity().component<CapsuleBody>()->move(glm::vec3(side, -20.0f * dt, 6.0f) * dt);
        motor.setJumpInput(frame % 45 < 5);
    };
    // Uneven frame times in a cycle of 7, which does not line up with the 20 frames of steering or
    // the 45 between jumps, so the combinations keep changing.
    const double times[] = {1.0 / 60, 1.0 / 30, 0.02, 0.05, 1.0 / 144, 0.1, 1.0 / 60};
    std::vector<glm::vec3> positions;
    for (frame = 0; frame < 240; ++frame) {
        w.world.runFrame(times[frame % 7]);
        positions.push_back(rider.position());
    }
    // Taken before the world and its journal go out of scope.
    contacts = w.journal.contacts();
    return positions;
}

TEST(PhysicsSystem, TheSameInputsGiveTheSamePositionsFrameForFrame) {
    std::vector<std::string> firstContacts;
    std::vector<std::string> secondContacts;
    const std::vector<glm::vec3> first = rideScripted(firstContacts);
    // Another world in between changes nothing either (stamps and slots are per world).
    PhysicsWorld other;
    other.ground();
    other.rider().component<CapsuleBody>()->move({1, 0, 1});
    const std::vector<glm::vec3> second = rideScripted(secondContacts);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // An exact comparison without tolerance. It stops at the first difference, since the
        // frames after that would differ as a consequence.
        ASSERT_EQ(first[i], second[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(firstContacts, secondContacts);
    // It did ride: forward through the gates, up onto the ledge, jumping now and then.
    EXPECT_GT(first.back().z, 15.0f);
    // Without this, two empty lists of contacts would pass as equal.
    EXPECT_GE(firstContacts.size(), 6u);
}

}  // namespace
}  // namespace cr::test
