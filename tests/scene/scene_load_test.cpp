// Loading scene files into a world: the objects they describe, refused loads leaving the running
// scene alone, files read at load time, and the documented example.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/component_type.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// Writes a preference when it stops: shows whether a scene was unloaded.
class PrefWriter : public Component {
  protected:
    // The preferences belong to the world and outlast the scene, so the mark can still be read
    // once this component is gone.
    void onDisabled() override { world().prefs().set("unloaded", 1); }
};
// Makes the type known to scene texts under the name "PrefWriter"; the empty function declares no
// fields for it.
const ComponentDeclaration<PrefWriter> kPrefWriter("PrefWriter", [](auto&) {});

TEST(SceneLoad, ObjectsGetTheirTreeTransformTagAndFlags) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Objects", R"({"format": 1, "objects": [
      {"name": "Arena", "tag": "Ground", "position": [1, 2, 3], "rotation": [10, 20, 30],
       "scale": [2, 2, 2], "children": [
        {"name": "Fence", "quaternion": [0, 0.7071068, 0, 0.7071068],
         "components": [{"type": "Marker"}, {"type": "Probe", "enabled": false}]},
        {"name": "Hidden", "active": false, "children": [
          {"name": "Inside", "components": [{"type": "Marker"}]}]}]},
      {"name": "Camera"}]})"))
        << w.logText();
    // Arena, Fence, Hidden, Inside and Camera: nested and inactive objects count too. This has to
    // come before Reference is created below, which would make six.
    ASSERT_EQ(w.world.entities().size(), 5u);
    Entity* arena = w.at("Arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->tag(), "Ground");
    EXPECT_EQ(arena->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(arena->localScale(), glm::vec3(2));
    // Lets the engine turn the same Euler angles into a quaternion, so the test needn't repeat the
    // order in which the axes are applied.
    Entity& reference = w.world.create("Reference");
    reference.setLocalEulerAngles({10, 20, 30});
    // The dot product of two unit quaternions is 1 when they are equal. The negated quaternion,
    // though the same rotation, would give -1 and fail.
    EXPECT_NEAR(glm::dot(arena->localRotation(), reference.localRotation()), 1.0f, 1e-5f);
    ASSERT_EQ(arena->childCount(), 2u);
    EXPECT_EQ(arena->child(0)->name(), "Fence");
    EXPECT_EQ(w.at("Camera")->tag(), "Untagged");

    Entity* fence = w.at("Arena/Fence");
    // The file gives x, y, z, w: 0.7071068 is both the sine and the cosine of 45 degrees, half the
    // turn, hence 90 degrees about y.
    EXPECT_NEAR(fence->localEulerAngles().y, 90.0f, 1e-3f);
    ASSERT_EQ(fence->components().size(), 2u);
    EXPECT_TRUE(fence->component<Marker>()->isLive());
    EXPECT_FALSE(fence->component<Probe>()->enabled());
    EXPECT_FALSE(fence->component<Probe>()->isLive());
    EXPECT_EQ(fence->component<Probe>()->typeName(), "Probe");

    EXPECT_FALSE(w.at("Arena/Hidden")->activeSelf());
    Entity* inside = w.at("Arena/Hidden/Inside");
    // The object's own flag stays true; it is inactive only through its parent Hidden, which also
    // keeps its Marker from being live.
    EXPECT_TRUE(inside->activeSelf());
    EXPECT_FALSE(inside->activeInHierarchy());
    EXPECT_FALSE(inside->component<Marker>()->isLive());
}

TEST(SceneLoad, ARefusedSceneLeavesTheRunningSceneAsItWas) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Running", R"({"format": 1, "objects": [
      {"name": "Rider", "components": [{"type": "Marker"}, {"type": "PrefWriter"}]}]})"))
        << w.logText();
    w.world.prefs().set("best", 7);
    // One frame before the refused load sets the count to 1, so a count of 2 after the next frame
    // shows that the same component kept running.
    w.world.runFrame(0.02);
    Entity* rider = w.at("Rider");
    Marker* marker = rider->component<Marker>();
    ASSERT_EQ(marker->frames, 1);

    // Only the first object is at fault, yet the scene is refused as a whole: the valid "Other"
    // must not appear either, as the entity count shows.
    EXPECT_FALSE(w.load("Broken", R"({"format": 1, "objects": [
      {"name": "Horse", "components": [{"type": "Nope"}]}, {"name": "Other"}]})"));
    EXPECT_EQ(w.world.activeSceneName(), "Running");
    ASSERT_EQ(w.world.entities().size(), 1u);
    // Compares addresses, so a Rider unloaded and built again from the same text wouldn't pass for
    // the one that was left alone.
    EXPECT_EQ(w.world.entities()[0], rider);
    EXPECT_EQ(w.at("Horse"), nullptr);
    EXPECT_TRUE(marker->isLive());
    w.world.runFrame(0.02);
    EXPECT_EQ(marker->frames, 2);
    EXPECT_EQ(w.world.prefs().get("best"), 7);
    // PrefWriter sets this key when it is disabled, so its absence means the running scene was
    // never taken down, not even briefly.
    EXPECT_FALSE(w.world.prefs().has("unloaded"));
    const std::string log = w.logText();
    EXPECT_NE(log.find("scene \"Broken\" was not loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("scenes/test.json: /objects/0/components/0/type (object \"Horse\"): "
                       "unknown component type \"Nope\""),
              std::string::npos)
        << log;

    // The same world still loads a good scene afterwards, and that one does unload the first.
    ASSERT_TRUE(w.load("Next", R"({"format": 1, "objects": [{"name": "Next"}]})"));
    // The counterpart of the check above: a real unload does leave the mark, so its absence there
    // meant something.
    EXPECT_EQ(w.world.prefs().get("unloaded"), 1);
    EXPECT_EQ(w.at("Rider"), nullptr);
}

TEST(SceneLoad, TheFileIsReadWhenTheSceneLoadsSoAnEditOnDiskIsCaught) {
    ScratchDir dir;
    const auto path = dir.path() / "scenes/arena.json";
    dir.write("scenes/arena.json", R"({"format": 1, "objects": [{"name": "First"}]})");
    SceneWorld w;
    // The scene is listed once and the file is rewritten twice afterwards, so each later load can
    // only see the new text by reading the path again.
    w.world.sceneList().add(sceneFromFile("Arena", 0, path, "scenes/arena.json"));
    ASSERT_TRUE(w.world.loadNow(0)) << w.logText();
    EXPECT_NE(w.at("First"), nullptr);

    // "speed" is no member of a scene object, so this edit is refused and First stays in place.
    dir.write("scenes/arena.json", R"({"format": 1, "objects": [{"name": "Second", "speed": 1}]})");
    EXPECT_FALSE(w.world.loadNow("Arena"));
    EXPECT_NE(w.at("First"), nullptr);
    EXPECT_NE(w.logText().find("scenes/arena.json: /objects/0/speed (object \"Second\")"),
              std::string::npos)
        << w.logText();

    dir.write("scenes/arena.json", R"({"format": 1, "objects": [{"name": "Third"}]})");
    ASSERT_TRUE(w.world.loadNow("Arena"));
    EXPECT_EQ(w.at("First"), nullptr);
    EXPECT_NE(w.at("Third"), nullptr);
}

// Binary mode keeps line endings as they are on disk. A file that can't be opened gives an empty
// string, which the checks of the example test then turn into a failure.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each JSON example of docs/scene-format.md is the test data file that the text before it names.
TEST(SceneLoad, TheDocumentedExamplesAreTheTestedFiles) {
    const std::filesystem::path source = CR_SOURCE_DIR;
    const std::string doc = readText(source / "docs/scene-format.md");
    const std::string kData = "tests/scene/data/";
    // The end of the previous example. A file name found before it belongs to that example and
    // can't serve for the next one.
    std::size_t from = 0;
    int examples = 0;
    for (auto begin = doc.find("```json\n"); begin != std::string::npos;
         begin = doc.find("```json\n", from)) {
        // Searches backwards from the fence, so the nearest name before the example is the one
        // that counts.
        const auto named = doc.rfind(kData, begin);
        ASSERT_TRUE(named != std::string::npos && named >= from)
            << "a JSON example in docs/scene-format.md names no file of " << kData;
        const auto nameEnd = doc.find('`', named);
        const auto dataPath = source / doc.substr(named, nameEnd - named);
        // 8 is the length of the opening fence with its "json" and line break, so the search
        // starts at the example's first byte.
        const auto end = doc.find("```", begin + 8);
        ASSERT_NE(end, std::string::npos);
        // With exceptions turned off, malformed JSON comes back as a discarded value, which is
        // checked below.
        const auto fromDoc =
            nlohmann::json::parse(doc.substr(begin + 8, end - begin - 8), nullptr, false);
        const auto fromFile = nlohmann::json::parse(readText(dataPath), nullptr, false);
        ASSERT_FALSE(fromDoc.is_discarded());
        // Compares parsed values, so indentation and the order of keys may differ between the
        // document and the file.
        EXPECT_EQ(fromDoc, fromFile)
            << "the example in docs/scene-format.md and " << dataPath << " differ";
        from = end + 3;
        ++examples;
    }
    // Without a fixed count the test would pass with nothing compared if the document were missing
    // or its fences were written differently.
    EXPECT_EQ(examples, 3);
}

TEST(SceneLoad, TheDocumentedExampleLoads) {
    const auto examplePath =
        std::filesystem::path(CR_SOURCE_DIR) / "tests/scene/data/doc_example.json";
    SceneWorld w;
    w.world.sceneList().add(sceneFromFile("Example", 0, examplePath, "doc_example.json"));
    ASSERT_TRUE(w.world.loadNow("Example")) << w.logText();
    Entity* gate = w.at("Arena/Gate");
    ASSERT_NE(gate, nullptr);
    Gate* g = gate->component<Gate>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->chime.name, "sounds/chime");
    GateButton* button = w.at("OpenButton")->component<GateButton>();
    ASSERT_NE(button, nullptr);
    // Closed before the press, so the check after it shows that the binding read from the file
    // reached this very gate.
    EXPECT_FALSE(g->open);
    EXPECT_TRUE(button->onPress.invoke());
    EXPECT_TRUE(g->open);
    for (const auto& binding : button->alsoPress)
        EXPECT_TRUE(binding.invoke());
    EXPECT_EQ(g->speed, 3);
}

TEST(SceneLoad, TheDocumentedInstanceExampleLoadsWithEachFenceItsOwn) {
    const std::filesystem::path data = std::filesystem::path(CR_SOURCE_DIR) / "tests/scene/data";
    SceneWorld w;
    // The last argument gives the scene the data folder to find its parts in.
    w.world.sceneList().add(sceneFromFile("Course", 0, data / "course_example.json",
                                          "data/course_example.json", partsInFolder(data)));
    ASSERT_TRUE(w.world.loadNow("Course")) << w.logText();
    Gate* first = w.at("Course/Fence1/Post/Gate")->component<Gate>();
    Gate* second = w.at("Course/Fence2/Post/Gate")->component<Gate>();
    // The two fences hold different angles, so a value set for one instance has not leaked into
    // the other.
    EXPECT_EQ(first->swingDegrees, 80.0f);
    EXPECT_EQ(second->swingDegrees, 45.0f);
    EXPECT_EQ(w.at("Course/Fence2/Post/Button")->component<GateButton>()->label,
              "Open the second gate");

    GateButton* starter = w.at("Starter")->component<GateButton>();
    EXPECT_TRUE(starter->onPress.invoke());
    EXPECT_TRUE(first->open);
    // Both gates have the same path inside their fence; a reference resolved to the wrong instance
    // would show up here.
    EXPECT_FALSE(second->open);
    for (const auto& binding : starter->alsoPress)
        EXPECT_TRUE(binding.invoke());
    EXPECT_EQ(second->speed, 2);
    // The button inside the second fence must reach the gate of its own instance, which nothing
    // has opened until now.
    EXPECT_TRUE(w.at("Course/Fence2/Post/Button")->component<GateButton>()->onPress.invoke());
    EXPECT_TRUE(second->open);
}

}  // namespace
}  // namespace cr::test
