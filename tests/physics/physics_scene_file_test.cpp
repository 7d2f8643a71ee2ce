// The physics components in scene files: every field read from scene text, the loaded scene
// working in frames, bad values refused, and the content expectations.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_world.h"
#include "platform/core/component_type.h"
#include "platform/scene/scene_loader.h"

namespace cr::test {
namespace {

// The numbers are chosen to be checked by hand later. The fence is 0.5 thick along its own x, and
// the 90 degree turn lays that axis along the lane, so its 8 long side blocks the way. The horse
// starts 3 units above the ground, with its capsule centre at half its height so that its feet are
// at the object's position.
constexpr const char* kCourse = R"({"format": 1, "objects": [
  {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "GroundPlane"}]},
  {"name": "Fence", "position": [0, 0, 10], "rotation": [0, 90, 0], "scale": [2, 1, 1],
   "components": [{"type": "SolidBox", "fields": {"size": [0.5, 3, 8], "center": [0, 1.5, 0]}}]},
  {"name": "Hurdle", "tag": "Hurdle", "position": [0, 0, 5],
   "components": [{"type": "TriggerZone", "fields": {"size": [6, 4, 0.25], "center": [0, 2, 0]}}]},
  {"name": "Horse", "position": [0, 2, 0], "components": [
    {"type": "CapsuleBody", "fields": {"height": 2.4, "radius": 0.6, "center": [0, 1.2, 0],
      "skinWidth": 0.03, "stepOffset": 0.4, "slopeLimit": 50}},
    {"type": "CapsuleMotor", "fields": {"gravity": 15, "jumpEnabled": false,
      "baseHeight": 1.5, "extraHeight": 0.25}},
    {"type": "TestScript"}]}]})";

// Loads scene text as the game does, through the world's build list.
bool load(World& world, const std::string& text, std::string& errors) {
    // The scene must be on the build list before `loadNow` can find it by name.
    world.sceneList().add(sceneFromText("Course", 0, text, "scenes/course.json"));
    const bool loaded = world.loadNow("Course");
    // Every logged line is appended to `errors`, also when the load succeeds, so the return value
    // alone tells whether it worked.
    for (const auto& line : world.trace().lines()) {
        if (line.value("event", "") == "log") errors += line.value("value", "") + "\n";
    }
    return loaded;
}

// Declares Script under the name the course text uses, with no fields to read. It is built at
// static initialization, before any test loads a scene.
const ComponentDeclaration<Script> kScript("TestScript", [](auto&) {});

TEST(PhysicsSceneFile, EveryFieldIsReadAndTheSceneWorks) {
    PhysicsWorld w;
    std::string errors;
    ASSERT_TRUE(load(w.world, kCourse, errors)) << errors;

    Entity* horse = w.world.findByName("Horse");
    ASSERT_NE(horse, nullptr);
    const CapsuleBody& body = *horse->component<CapsuleBody>();
    EXPECT_EQ(body.height, 2.4f);
    EXPECT_EQ(body.radius, 0.6f);
    EXPECT_EQ(body.center, glm::vec3(0, 1.2f, 0));
    EXPECT_EQ(body.skinWidth, 0.03f);
    EXPECT_EQ(body.stepOffset, 0.4f);
    EXPECT_EQ(body.slopeLimit, 50.0f);
    const CapsuleMotor& motor = *horse->component<CapsuleMotor>();
    EXPECT_EQ(motor.gravity, 15.0f);
    EXPECT_FALSE(motor.jumpEnabled);
    EXPECT_EQ(motor.baseHeight, 1.5f);
    EXPECT_EQ(motor.extraHeight, 0.25f);
    const SolidBox& fence = *w.world.findByName("Fence")->component<SolidBox>();
    EXPECT_EQ(fence.size, glm::vec3(0.5f, 3, 8));
    EXPECT_EQ(fence.center, glm::vec3(0, 1.5f, 0));
    const TriggerZone& hurdle = *w.world.findByName("Hurdle")->component<TriggerZone>();
    EXPECT_EQ(hurdle.size, glm::vec3(6, 4, 0.25f));
    EXPECT_EQ(hurdle.center, glm::vec3(0, 2, 0));

    // In the collision world as placed: the fence turned across the lane, its x scale doubling
    // its 0.5 thickness, so its near face is at z = 9.5.
    EXPECT_EQ(w.physics->colliderCount(), 3u);
    // Half extents are along the box's own axes, before the turn: 0.5 * 2 / 2 = 0.5 for x. With
    // the centre at z = 10 this gives the near face at 9.5.
    const physics::BoxShape box = fence.placement().box;
    EXPECT_NEAR(box.centre.z, 10.0f, 1e-5f);
    EXPECT_NEAR(box.centre.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.x, 0.5f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.z, 4.0f, 1e-5f);

    // The horse falls onto the ground with the motor, then walks into the fence through the
    // hurdle zone.
    w.frames(40);
    // Falling 3 units at gravity 15 takes about 0.63 s; 40 frames of 0.02 s give 0.8 s, enough to
    // land.
    EXPECT_TRUE(body.isGrounded());
    EXPECT_NEAR(horse->position().y, -1.0f, 0.04f);
    // Checks that the loaded radius reached the controller that does the moving, not only the
    // component's field.
    EXPECT_EQ(body.controller().settings().radius, 0.6f);
    // Set only after the landing, so the fall is the motor's work alone. 40 moves of 0.3 would
    // cover 12 units, so only the fence can stop the horse short.
    horse->component<Script>()->frame = [](Script& s) {
        s.entity().component<CapsuleBody>()->move({0, -0.02f, 0.3f});
    };
    // A Script made from scene text has no journal, and without one it notes no contacts.
    horse->component<Script>()->journal = &w.journal;
    w.frames(40);
    // The capsule stops its radius plus its skin width before the face: 9.5 - 0.6 - 0.03 = 8.87.
    EXPECT_NEAR(horse->position().z, 9.5f - 0.6f - 0.03f, 0.01f);
    EXPECT_EQ(w.journal.contacts(), Lines{"Hurdle"});
    EXPECT_EQ(w.contactEvents(), Lines{"Hurdle|Hurdle"});
}

TEST(PhysicsSceneFile, BadValuesAreRefusedWithTheirField) {
    // Each object is wrong in its own way: too few numbers, text for a number, a number for a
    // bool, and an unknown field.
    const std::string text = R"({"format": 1, "objects": [
      {"name": "A", "components": [{"type": "SolidBox", "fields": {"size": [1, 2]}}]},
      {"name": "B", "components": [{"type": "CapsuleBody", "fields": {"radius": "wide"}}]},
      {"name": "C", "components": [{"type": "CapsuleMotor", "fields": {"jumpEnabled": 1}}]},
      {"name": "D", "components": [{"type": "TriggerZone", "fields": {"depth": 2}}]}]})";
    std::vector<SceneError> errors;
    // One call must gather the errors of all four objects; stopping at the first would fail the
    // searches below.
    EXPECT_FALSE(prepareSceneText(text, "scenes/bad.json", errors));
    const std::string all = joinErrors(errors);
    EXPECT_NE(all.find("SolidBox.size"), std::string::npos) << all;
    EXPECT_NE(all.find("CapsuleBody.radius"), std::string::npos) << all;
    EXPECT_NE(all.find("CapsuleMotor.jumpEnabled"), std::string::npos) << all;
    EXPECT_NE(all.find("depth"), std::string::npos) << all;
}

// Which expectations of a component fail, by their text.
template <class T>
std::vector<std::string> failedExpectations(const T& component) {
    const ComponentType* type = ComponentRegistry::global().byType(typeid(T));
    // An undeclared type yields a marker instead of an empty list, so it can't pass as having no
    // failures.
    return type ? type->failedExpectations(component) : std::vector<std::string>{"(not declared)"};
}

TEST(PhysicsSceneFile, ContentExpectationsCatchUnusableValues) {
    World world;  // no physics: a content check's world
    world.setLogToStderr(false);
    Entity& e = world.create("Horse");
    auto& body = e.add<CapsuleBody>();
    // Added to the same object as the body, because a motor without one fails an expectation of
    // its own.
    auto& motor = e.add<CapsuleMotor>();
    auto& box = world.create("Box").add<SolidBox>();
    auto& zone = world.create("Zone").add<TriggerZone>();
    // Default values must pass, so the failures below come only from the values changed.
    EXPECT_EQ(failedExpectations(body), Lines{});
    EXPECT_EQ(failedExpectations(motor), Lines{});
    EXPECT_EQ(failedExpectations(box), Lines{});
    EXPECT_EQ(failedExpectations(zone), Lines{});

    body.radius = 0.0f;
    body.slopeLimit = 120.0f;
    motor.gravity = -1.0f;
    box.size.y = 0.0f;
    zone.size.x = 0.0f;
    // The list is compared whole, so the order of the expectations counts too.
    EXPECT_EQ(failedExpectations(body),
              (Lines{"radius is positive", "slopeLimit is within 0 to 90"}));
    EXPECT_EQ(failedExpectations(motor), Lines{"gravity is not negative"});
    EXPECT_EQ(failedExpectations(box), Lines{"size is not zero on any axis"});
    EXPECT_EQ(failedExpectations(zone), Lines{"size is not zero on any axis"});
    // A motor needs its body.
    auto& lone = world.create("Lone").add<CapsuleMotor>();
    EXPECT_EQ(failedExpectations(lone), Lines{"sits beside a CapsuleBody"});
    // Frames run without physics: nothing moves, nothing breaks.
    world.runFrame(0.02);
    // Without physics a move reports no side hit and leaves the object exactly at the origin, even
    // with the unusable values still set.
    EXPECT_EQ(body.move({0, 0, 1}).sides, false);
    EXPECT_EQ(e.position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace cr::test
