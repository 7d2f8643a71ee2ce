// Screenshots of the whole application, headless but rendered: numbered files in the data
// folder's parent that never replace one that is already there.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game_world.h"
#include "platform/app/application.h"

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

}  // namespace
}  // namespace game
