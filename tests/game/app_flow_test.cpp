// The whole application, headless, driven by an input script from the main menu to a ride.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game_world.h"
#include "platform/app/application.h"

namespace game {
namespace {

std::vector<nlohmann::json> readTrace(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(AppFlow, MenuToRideThroughTheScriptedPointer) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("app_flow");
    const auto trace = std::filesystem::path(folder.string() + "-trace.jsonl");
    const int status =
        cr::runApplication({"--headless", "--no-render", "--content", CR_CONTENT_DIR, "--script",
                            std::string(CR_GAME_SCENES) + "/../scripts/full_flow.txt", "--data-dir",
                            folder.string(), "--trace", trace.string(), "--seed", "3"});
    ASSERT_EQ(status, 0);
    const auto lines = readTrace(trace);
    std::vector<std::string> scenes;
    bool unlockedCreated = false;
    int contacts = 0;
    for (const auto& l : lines) {
        if (l["event"] == "scene") scenes.push_back(l["name"]);
        if (l["event"] == "prefs" && l["key"] == "UnlockedLevels" && l["value"] == 1)
            unlockedCreated = true;
        if (l["event"] == "contact") ++contacts;
    }
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"MainMenu", "AnimalSelection", "LevelSelection", "Play"}));
    EXPECT_TRUE(unlockedCreated);
    EXPECT_GT(contacts, 0);  // the ride reached the first jumps
    EXPECT_EQ(lines.back()["event"], "quit");
    std::filesystem::remove_all(folder);
    std::filesystem::remove(trace);
}

TEST(AppFlow, AClickOnAHiddenButtonFailsTheRun) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("app_fail");
    std::ofstream(folder.string() + ".txt") << "at 0.5 click GoButton\n";  // not in the main menu
    const int status = cr::runApplication({"--headless", "--no-render", "--content", CR_CONTENT_DIR,
                                           "--script", folder.string() + ".txt", "--data-dir",
                                           folder.string(), "--frames", "120"});
    EXPECT_EQ(status, 1);
    std::filesystem::remove(folder.string() + ".txt");
    std::filesystem::remove_all(folder);
}

TEST(AppFlow, BadArgumentsExitWithTwo) {
    EXPECT_EQ(cr::runApplication({"--frames", "many"}), 2);
    EXPECT_EQ(cr::runApplication({"--ads", "fill=2"}), 2);
    EXPECT_EQ(cr::runApplication({"--headless", "--content", CR_CONTENT_DIR, "--script",
                                  "/nonexistent/script.txt"}),
              2);
}

}  // namespace
}  // namespace game
