// The build list file: which scenes exist, by name and index, and where their files are.
#include <gtest/gtest.h>

#include "platform/scene/build_list.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// Runs loadBuildList on list files written to a scratch folder and checks the SceneList it fills.
// A good list is followed through to the world, which loads the listed scenes by name or index.
// Scene files are not opened while the list is read, so a missing one shows up later, in the
// world's log. A faulty list must return false, leave the SceneList empty and explain itself in
// the errors.
TEST(BuildList, FillsTheSceneListAndEachSceneLoadsFromItsFile) {
    ScratchDir dir;
    dir.write("scenes/build_list.json", R"({"scenes": [
        {"name": "Menu", "index": 0, "file": "menu.json"},
        {"name": "Arena", "index": 1, "file": "courses/arena.json"}]})");
    dir.write("scenes/menu.json", R"({"format": 1, "objects": [{"name": "Title"}]})");
    dir.write("scenes/courses/arena.json", R"({"format": 1, "objects": [{"name": "Oxer"}]})");

    SceneWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(loadBuildList(dir.path() / kBuildListFile, w.world.sceneList(), errors))
        << joinErrors(errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(w.world.sceneList().scenes().size(), 2u);
    const SceneDef* arena = w.world.sceneList().byIndex(1);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->name, "Arena");
    // File names are taken relative to the folder that holds the build list, so
    // "courses/arena.json" ends up under scenes/.
    EXPECT_EQ(std::filesystem::path(arena->file), dir.path() / "scenes/courses/arena.json");

    ASSERT_TRUE(w.world.loadNow("Menu")) << w.logText();
    EXPECT_NE(w.at("Title"), nullptr);
    ASSERT_TRUE(w.world.loadNow(1)) << w.logText();
    EXPECT_NE(w.at("Oxer"), nullptr);
    // Loading Arena replaced Menu, so the object of the earlier scene is gone.
    EXPECT_EQ(w.at("Title"), nullptr);
}

// The list loads although gone.json was never written. The failure comes from loadNow, which
// returns false and logs the file's path.
TEST(BuildList, AMissingSceneFileIsCaughtWhenThatSceneLoads) {
    ScratchDir dir;
    dir.write("scenes/build_list.json",
              R"({"scenes": [{"name": "Gone", "index": 0, "file": "gone.json"}]})");
    SceneWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(loadBuildList(dir.path() / kBuildListFile, w.world.sceneList(), errors));
    EXPECT_FALSE(w.world.loadNow("Gone"));
    EXPECT_NE(w.logText().find("scenes/gone.json: cannot read the scene"), std::string::npos)
        << w.logText();
}

// One faulty list and the pieces of text its errors must contain. Each piece has to be found, but
// order and the wording between them are free.
struct ListCase {
    const char* list;  // nullptr: no build list file at all
    std::vector<std::string> words;
};

TEST(BuildList, ABrokenListAddsNothingAndSaysWhy) {
    // Messages give the JSON path of the faulty entry; for a duplicate that is the later one, with
    // the earlier named in brackets. The path cases cover more than a leading "..":
    // "sub/../../x.json" goes down one folder and up two, ending above scenes/, and "C:\\x.json"
    // is a drive path once JSON has unescaped it, which POSIX would not count as absolute.
    const ListCase cases[] = {
        {nullptr, {"scenes/build_list.json: cannot read the build list", "does not exist"}},
        {R"({"scenes": [)", {"bad JSON", "line 1"}},
        {R"({"levels": []})", {"/scenes: the build list is"}},
        {R"({"scenes": []})", {"/scenes: the build list names no scenes"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "a.json"},
                        {"name": "A", "index": 1, "file": "b.json"}]})",
         {"/scenes/1/name: duplicate scene name \"A\" (also at /scenes/0)"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "a.json"},
                        {"name": "B", "index": 0, "file": "b.json"}]})",
         {"/scenes/1/index: duplicate build index 0 (also at /scenes/0)"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "../secret.json"}]})",
         {"/scenes/0/file", "leaves the scenes folder"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "/etc/passwd"}]})",
         {"/scenes/0/file", "leaves the scenes folder"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "sub/../../x.json"}]})",
         {"leaves the scenes folder"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "C:\\x.json"}]})",
         {"leaves the scenes folder"}},
        {R"({"scenes": [{"index": 0, "file": "a.json"}]})", {"/scenes/0/name", "non-empty string"}},
        {R"({"scenes": [{"name": "A", "index": -1, "file": "a.json"}]})", {"/scenes/0/index"}},
        {R"({"scenes": [{"name": "A", "index": "0", "file": "a.json"}]})", {"/scenes/0/index"}},
        {R"({"scenes": [{"name": "A", "index": 0}]})", {"/scenes/0/file", "must be a string"}},
        {R"({"scenes": [{"name": "A", "index": 0, "file": "a.json", "music": 1}]})",
         {"/scenes/0/music: unknown key"}},
        {R"({"scenes": ["a.json"]})", {"/scenes/0: a scene entry is"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(no file)");
        ScratchDir dir;
        // With a null list nothing is written, so the loader meets a missing file.
        if (c.list) dir.write("scenes/build_list.json", c.list);
        SceneList list;
        std::vector<SceneError> errors;
        EXPECT_FALSE(loadBuildList(dir.path() / kBuildListFile, list, errors));
        // Nothing is added even when an earlier entry was good: in the duplicate cases entry 0 is
        // valid, yet it must not stay in the list.
        EXPECT_TRUE(list.empty());
        // The errors are joined so that a piece may come from whichever error holds it.
        const std::string text = joinErrors(errors);
        ASSERT_FALSE(errors.empty());
        for (const auto& word : c.words)
            EXPECT_NE(text.find(word), std::string::npos)
                << "missing: " << word << "\nin: " << text;
    }
}

TEST(BuildList, TheShippedListLoads) {
    SceneList list;
    // Here the errors arrive as one string instead of a vector of SceneError. The test reads the
    // real content folder of the source tree, but checks only the list and loads none of its
    // scenes.
    std::string errors;
    EXPECT_TRUE(loadBuildList(std::filesystem::path(CR_SOURCE_DIR) / "content" / kBuildListFile,
                              list, errors))
        << errors;
    EXPECT_FALSE(list.empty());
}

}  // namespace
}  // namespace cr::test
