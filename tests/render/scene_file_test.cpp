// The render components in scene files: every field read from scene text, a course that the
// level set-up switches on drawn in the first frame from one static batch, bad values refused,
// and the content expectations.
#include <gtest/gtest.h>

#include "platform/core/component_type.h"
#include "platform/render/scene_light.h"
#include "platform/scene/scene_loader.h"
#include "world_fixture.h"

namespace cr::testing {
namespace {

// Switches the course on when the scene begins, as the game's level set-up does.
class CourseSwitch : public Component {
  public:
    // Filled from "@course" in kScene, which refers to the object's id "course" and not to its
    // name "Course".
    Ref<Entity> course;

  protected:
    void onBegin() override {
        // A reference that yields no entity is passed over, so the course then stays inactive.
        if (Entity* e = course.get()) e->setActive(true);
    }
};
// At namespace scope this is constructed during static initialisation, before a test body loads
// kScene. The string must stay equal to the "type" used there.
const ComponentDeclaration<CourseSwitch> kCourseSwitch("TestCourseSwitch", [](auto& d) {
    d.field("course", &CourseSwitch::course);
});

constexpr const char* kScene = R"({"format": 1, "objects": [
  {"name": "Camera", "position": [0, 1.5, -8], "rotation": [3.576, 0, 0], "components": [
    {"type": "ViewCamera", "fields": {"fieldOfView": 50, "nearClip": 0.5, "farClip": 800,
      "main": true}}]},
  {"name": "Sun", "components": [{"type": "SceneLight", "fields": {"direction": [0, -1, 0.5],
    "color": [0.9, 0.8, 0.7], "ambient": [0.3, 0.3, 0.4], "fogColor": [0.5, 0.6, 0.7],
    "fogStart": 90, "fogEnd": 400, "groundHeight": 0.1}}]},
  {"name": "Ground", "scale": [400, 1, 400], "components": [{"type": "MeshVisual", "fields": {
    "mesh": "plane", "material": "green", "static": true}}]},
  {"id": "course", "name": "Course", "active": false, "children": [
    {"name": "Rail", "position": [0, 1, 0], "components": [{"type": "MeshVisual", "fields": {
      "mesh": "box", "material": "green", "color": [1, 0, 0, 1], "static": true,
      "castShadow": true}}]}]},
  {"name": "Level", "components": [{"type": "TestCourseSwitch", "fields": {"course": "@course"}}]}
]})";

// Returns whether the scene loaded. The text of every log line in the world's trace is appended to
// errors even on success, and errors is not cleared first, so callers pass an empty string.
bool load(World& world, const std::string& text, std::string& errors) {
    world.sceneList().add(sceneFromText("Arena", -1, text, "scenes/arena.json"));
    const bool loaded = world.loadNow("Arena");
    for (const auto& line : world.trace().lines()) {
        if (line.value("event", "") == "log") errors += line.value("value", "") + "\n";
    }
    return loaded;
}

TEST_F(WorldRenderTest, EveryFieldIsReadAndTheSwitchedOnCourseIsDrawnFromTheFirstFrame) {
    std::string errors;
    // Stops the test on failure, because the lookups below dereference their results without a
    // null check.
    ASSERT_TRUE(load(world(), kScene, errors)) << errors;

    const ViewCamera& camera = *world().findByName("Camera")->component<ViewCamera>();
    EXPECT_EQ(camera.fieldOfView, 50.0f);
    EXPECT_EQ(camera.nearClip, 0.5f);
    EXPECT_EQ(camera.farClip, 800.0f);
    EXPECT_EQ(world().mainCamera().get(), world().findByName("Camera"));
    const SceneLight& sun = *world().findByName("Sun")->component<SceneLight>();
    EXPECT_EQ(sun.direction, glm::vec3(0, -1, 0.5f));
    // Compared exactly: 0.9 in the text has to arrive as the same float as 0.9f.
    EXPECT_EQ(sun.color, glm::vec3(0.9f, 0.8f, 0.7f));
    EXPECT_EQ(sun.ambient, glm::vec3(0.3f, 0.3f, 0.4f));
    EXPECT_EQ(sun.fogColor, glm::vec3(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(sun.fogStart, 90.0f);
    EXPECT_EQ(sun.fogEnd, 400.0f);
    EXPECT_EQ(sun.groundHeight, 0.1f);
    const MeshVisual& rail = *world().findByPath("Course/Rail")->component<MeshVisual>();
    EXPECT_EQ(rail.mesh.name, "box");
    EXPECT_EQ(rail.material.name, "green");
    EXPECT_EQ(rail.color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(rail.isStatic);
    EXPECT_TRUE(rail.castShadow);

    const render::RgbImage image = frame();
    // Ground and Rail are both static. A batch built while the course was still inactive would
    // lack the Rail, costing a second build or the red pixel checked next.
    EXPECT_EQ(rs_->staticBuilds(), 1) << "one build, after the level switched its course on";
    // The camera is 8 m behind the Rail's centre and 0.5 m above it, and atan(0.5 / 8) is 3.576
    // degrees, the pitch in kScene, so the view axis meets the box at the middle pixel.
    EXPECT_EQ(pixel(image, kWidth / 2, kHeight / 2), kBoxRed);
}

TEST(RenderSceneFile, BadValuesAndMissingAssetsAreRefused) {
    // One fault per object, so a check that stopped at the first would miss the rest: three
    // numbers for a four-part colour, text for a flag, text for a number, a list for a number, and
    // a well-formed name that matches no asset.
    const std::string text = R"({"format": 1, "objects": [
      {"name": "A", "components": [{"type": "MeshVisual", "fields": {"color": [1, 0, 0]}}]},
      {"name": "B", "components": [{"type": "MeshVisual", "fields": {"static": "yes"}}]},
      {"name": "C", "components": [{"type": "ViewCamera", "fields": {"fieldOfView": "wide"}}]},
      {"name": "D", "components": [{"type": "SceneLight", "fields": {"fogEnd": [1]}}]},
      {"name": "E", "components": [{"type": "MeshVisual", "fields": {"mesh": "torus"}}]}]})";
    registerRenderAssets(CR_CONTENT_DIR);
    std::vector<SceneError> errors;
    EXPECT_FALSE(prepareSceneText(text, "scenes/bad.json", errors));
    const std::string all = joinErrors(errors);
    for (const char* expected : {"MeshVisual.color", "MeshVisual.static", "ViewCamera.fieldOfView",
                                 "SceneLight.fogEnd", "no mesh asset named \"torus\""})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

// Which expectations of a component fail, by their text.
template <class T>
std::vector<std::string> failedExpectations(const T& component) {
    // The lookup uses the static type T, so pass the concrete component type and not a base
    // reference.
    const ComponentType* type = ComponentRegistry::global().byType(typeid(T));
    // An undeclared type gives a one-element list, which fails each form of check used below: it
    // is not empty, not of size two and not an expected text.
    return type ? type->failedExpectations(component) : std::vector<std::string>{"(not declared)"};
}

TEST(RenderSceneFile, ContentExpectationsCatchUnusableValues) {
    World world;  // a content check's world: no rendering
    world.setLogToStderr(false);
    Entity& e = world.create("Thing");
    MeshVisual& visual = e.add<MeshVisual>();
    EXPECT_EQ(failedExpectations(visual), std::vector<std::string>{"has a mesh"});
    visual.mesh.name = "box";
    EXPECT_TRUE(failedExpectations(visual).empty());

    ViewCamera& camera = e.add<ViewCamera>();
    EXPECT_TRUE(failedExpectations(camera).empty());
    camera.fieldOfView = 0;
    camera.nearClip = 5;
    camera.farClip = 1;
    // Three values changed but two expectations fail: near 5 and far 1 are wrong only in relation
    // to each other.
    EXPECT_EQ(failedExpectations(camera).size(), 2u);

    SceneLight& light = e.add<SceneLight>();
    light.direction = glm::vec3(0);
    EXPECT_EQ(failedExpectations(light), std::vector<std::string>{"direction is not zero"});
    // Runs with the bad camera and light values still set; the test passes if the frame simply
    // returns.
    world.runFrame(0.02);  // components in a world without a RenderSystem do nothing
}

}  // namespace
}  // namespace cr::testing
