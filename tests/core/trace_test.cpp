// What the trace records, and preferences written through the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace cr {
namespace {

// Copies the matching lines, so the result stays valid while the trace grows. The cast is needed
// because trace() is called on a const world; nothing is changed through it.
std::vector<nlohmann::json> eventsNamed(const World& world, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& line : const_cast<World&>(world).trace().lines()) {
        if (line["event"] == name) out.push_back(line);
    }
    return out;
}

TEST(Trace, RecordsSceneActiveTimeScaleLogAndPrefs) {
    World world;
    world.setLogToStderr(false);
    world.trace().openInMemory();
    test::addScene(world, "Menu", 0, [](World& w) {
        Entity& panel = w.create("Panel");
        Entity& button = w.create("Button", &panel);
        button.setActive(false);  // during the load: not an event
    });
    ASSERT_TRUE(world.loadNow("Menu"));
    // Moves the count from frame 0, where the scene event is expected, to frame 1, where the
    // activation is.
    world.runFrame(0.02);
    // Looked up by path because the button is inactive, and findByName sees active objects only.
    world.findByPath("Panel/Button")->setActive(true);
    world.clock().setTimeScale(0.0);
    world.clock().setTimeScale(0.0);  // no change, no event
    world.prefs().set("UnlockedLevels", 3);
    world.log("hello");

    const auto scenes = eventsNamed(world, "scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "Menu");
    EXPECT_EQ(scenes[0]["index"], 0);
    EXPECT_EQ(scenes[0]["frame"], 0);

    const auto active = eventsNamed(world, "active");
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["object"], "Panel/Button");
    EXPECT_EQ(active[0]["value"], true);  // a JSON boolean
    EXPECT_EQ(active[0]["frame"], 1);

    const auto scale = eventsNamed(world, "time_scale");
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_EQ(scale[0]["value"], 0.0);

    const auto prefs = eventsNamed(world, "prefs");
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ(prefs[0]["key"], "UnlockedLevels");
    EXPECT_EQ(prefs[0]["value"], 3);

    const auto logs = eventsNamed(world, "log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["value"], "hello");
    for (const auto& line : world.trace().lines()) {
        EXPECT_TRUE(line.contains("frame") && line.contains("t") && line.contains("event"));
    }
}

TEST(Trace, WritesOneJsonObjectPerLine) {
    const auto path = std::filesystem::temp_directory_path() / "cr_trace_test.jsonl";
    {
        World world;
        world.setLogToStderr(false);
        std::string error;
        ASSERT_TRUE(world.trace().open(path.string(), error)) << error;
        // Frames alone write no line, so the file ends up with just the two log lines. After both
        // frames the second line is expected at frame 2 with t at 0.5, so t is not simply the
        // frame count times the step.
        world.runFrame(0.5);
        // A raw newline would split this record in two and break the parse of each half. It has to
        // be escaped in the file and come back unchanged.
        world.log("quote \" and newline \n inside");
        world.runFrame(0.5);
        world.log("second");
    }
    // Read after the block has ended: destroying the world closes the trace, so its lines are
    // complete on disk.
    std::ifstream in(path);
    std::string line;
    std::vector<nlohmann::json> lines;
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["value"], "quote \" and newline \n inside");
    EXPECT_EQ(lines[1]["frame"], 2);
    EXPECT_DOUBLE_EQ(lines[1]["t"].get<double>(), 0.5);
    std::filesystem::remove(path);
}

TEST(Preferences, ThroughTheWorldSurviveARestart) {
    const auto dir = std::filesystem::temp_directory_path() / "cr_prefs_world_test";
    // A folder left by an aborted run would already hold the key and break the first has() check.
    std::filesystem::remove_all(dir);
    {
        World world;
        world.setLogToStderr(false);
        world.prefs().open(dir, [](const std::string&) {});
        EXPECT_FALSE(world.prefs().has("UnlockedLevels"));
        // An absent key reads as 0, so has() is what tells it from a stored 0.
        EXPECT_EQ(world.prefs().get("UnlockedLevels"), 0);
        world.prefs().set("UnlockedLevels", 4);
    }
    World again;
    again.prefs().open(dir, [](const std::string&) {});
    EXPECT_TRUE(again.prefs().has("UnlockedLevels"));
    EXPECT_EQ(again.prefs().get("UnlockedLevels"), 4);
    std::filesystem::remove_all(dir);
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    RandomSource a(42);
    RandomSource b(42);
    for (int i = 0; i < 1000; ++i) {
        const int x = a.range(0, 3);
        EXPECT_EQ(x, b.range(0, 3));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 3);
    }
    EXPECT_EQ(a.range(5, 6), 5);  // a range of one
    EXPECT_EQ(a.range(5, 5), 5);  // empty: the lower bound
    int seen[4] = {};
    for (int i = 0; i < 4000; ++i)
        ++seen[a.range(-2, 2) + 2];
    for (int count : seen)
        EXPECT_GT(count, 800);  // every value comes up
}

}  // namespace
}  // namespace cr
