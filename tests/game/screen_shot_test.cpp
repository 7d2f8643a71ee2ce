// Screenshots of the whole application, headless but rendered: numbered files in the data
// folder's parent that never replace one that is already there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game_world.h"
#include "platform/app/application.h"
#include "platform/render/image.h"
#include "platform/render/launch_screen.h"

namespace game {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One press in the main menu and one in the animal selection, whose counter starts at 0 again,
// with testscreen-0.png left over from an earlier run.
TEST(ScreenShot, TakesTheNextFreeNumberAndNeverReplacesAFile) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("screenshots");
    std::filesystem::create_directories(folder);
    const auto script = folder / "presses.txt";
    std::ofstream(script) << "at 0.5 key k\n"
                             "at 1.0 click PlayButton\n"
                             "at 2.0 key k\n"
                             "at 2.5 quit\n";
    std::ofstream(folder / "testscreen-0.png", std::ios::binary) << "an earlier picture";
    const auto trace = folder / "trace.jsonl";

    const int status =
        cr::runApplication({"--headless", "--size", "128x72", "--script", script.string(),
                            "--data-dir", folder.string(), "--trace", trace.string()});
    ASSERT_EQ(status, 0);

    EXPECT_TRUE(readAll(folder / "testscreen-0.png") == "an earlier picture")
        << "testscreen-0.png was replaced";
    std::vector<std::string> logged;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const auto event = nlohmann::json::parse(line);
        if (event["event"] == "log") logged.push_back(event["value"]);
    }
    const std::string base = folder.string() + "/data/../testscreen-";
    EXPECT_EQ(logged, (std::vector<std::string>{base + "1.png", base + "2.png"}));
    for (const char* name : {"testscreen-1.png", "testscreen-2.png"}) {
        EXPECT_EQ(readAll(folder / name).substr(1, 3), "PNG") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "testscreen-3.png"));
    std::filesystem::remove_all(folder);
}

// The launch screen is presented before the first game frame: the frame numbers, the frame count
// and what a screenshot of the first frames shows are those of a start without it (a key at the
// first frame is taken in the second).
TEST(ScreenShot, TheLaunchScreenIsNoGameFrameAndNoScreenshotShowsIt) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("launch_screen");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "shot.txt") << "at 0 key k\n";
    const auto trace = folder / "trace.jsonl";
    ASSERT_EQ(cr::runApplication({"--headless", "--size", "128x72", "--frames", "3", "--script",
                                  (folder / "shot.txt").string(), "--data-dir",
                                  (folder / "data").string(), "--trace", trace.string()}),
              0);
    std::vector<std::pair<std::string, int>> events;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const auto event = nlohmann::json::parse(line);
        const std::string name = event["event"];
        if (name == "launch_screen") {
            EXPECT_EQ(event["plate"], true);
        }
        if (name == "launch_screen" || name == "screenshot" || name == "quit")
            events.emplace_back(name, event["frame"].get<int>());
    }
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{
                          {"launch_screen", 0}, {"screenshot", 2}, {"quit", 3}}));

    const auto shot =
        cr::render::loadImageFile((folder / "data" / "testscreen-0.png").string(), nullptr);
    ASSERT_TRUE(shot);
    const auto launch = cr::render::loadLaunchScreen(CR_CONTENT_DIR, [](const std::string&) {});
    int launchColoured = 0;
    for (std::size_t i = 0; i < shot->pixels.size(); i += 4) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same =
                same && std::abs(shot->pixels[i + c] - int(launch.colour[c] * 255.0f + 0.5f)) <= 1;
        launchColoured += same;
    }
    // The launch screen is mostly its colour; the menu's first frame hardly has it anywhere.
    EXPECT_LT(launchColoured, shot->width * shot->height / 2);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace game
