// The whole application, headless, driven by an input script from the main menu to a ride.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_world.h"
#include "platform/app/application.h"
#include "platform/app/device.h"

namespace game {
namespace {

// Gives an empty list when the file cannot be opened, and throws on a line that is not valid JSON,
// which fails the test.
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
    // Lies beside the data folder, not inside it, so it needs its own removal at the end.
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
        // The event is tested first: key belongs to prefs lines, and reading an absent key from a
        // const JSON object is undefined.
        if (l["event"] == "prefs" && l["key"] == "UnlockedLevels" && l["value"] == 1)
            unlockedCreated = true;
        if (l["event"] == "contact") ++contacts;
    }
    // Compares the whole list, so an extra, repeated or reordered scene load fails as well.
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"MainMenu", "AnimalSelection", "LevelSelection", "Play"}));
    EXPECT_TRUE(unlockedCreated);
    EXPECT_GT(contacts, 0);  // the ride reached the first jumps
    // Shows that the run ended by quitting, with nothing traced after it.
    EXPECT_EQ(lines.back()["event"], "quit");
    std::filesystem::remove_all(folder);
    std::filesystem::remove(trace);
}

// A phone's driver may offer OpenGL ES 3.0 and nothing more: Mesa is held to exactly that, and
// the game must still start, draw its menu and save a screenshot of it. (Each test runs in a
// process of its own, so the override reaches the driver before anything opened it.)
TEST(AppFlow, StartsAndRendersOnAContextOfferingOnlyGles30) {
    ASSERT_EQ(::setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1), 0);
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("gles30");
    std::filesystem::create_directories(folder / "data");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the application reads it. The key press comes half a second before quit, which leaves
    // frames in which the screenshot can be written.
    std::ofstream(folder / "script.txt") << "at 0.5 key k\nat 1.0 quit\n";
    const auto trace = folder / "trace.jsonl";
    const int status = cr::runApplication({"--headless", "--size", "320x180", "--script",
                                           (folder / "script.txt").string(), "--data-dir",
                                           (folder / "data").string(), "--trace", trace.string()});
    ASSERT_EQ(status, 0);
    std::string context;
    for (const auto& l : readTrace(trace)) {
        if (l["event"] == "renderer") context = l["context"];
    }
    // rfind with position 0 tests for a prefix, so a context that reports ES 3.2 fails here. So
    // does an empty string, which is what remains when no renderer event was traced.
    EXPECT_EQ(context.rfind("OpenGL ES 3.0", 0), 0u) << context;
    bool shot = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The search covers the whole folder, so the test does not depend on where screenshots are
        // put. The size limit rejects a file that was created but left nearly empty.
        if (name.rfind("testscreen-", 0) == 0 && entry.file_size() > 1000) shot = true;
    }
    EXPECT_TRUE(shot) << "no screenshot in " << folder;
    std::filesystem::remove_all(folder);
}

// The UI font is baked after the launch screen is shown, beside the renderer's building, and the
// captions from a bake of their own: with the font file damaged the start still shows the launch
// screen with its plate, falls back to the system's font and says so once, before the first
// frame, as when both came from one bake.
TEST(AppFlow, ADamagedUiFontFallsBackAndIsReportedOnceBeforeTheFirstFrame) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("damaged_font");
    const auto content = folder / "content";
    std::filesystem::create_directories(content / "fonts");
    // Builds a content folder that links to the real entries, except for fonts, which becomes a
    // real folder holding one damaged file. The shared content stays untouched. CR_CONTENT_DIR
    // must be absolute, because a relative link target is resolved from the folder the link is in.
    for (const auto& entry : std::filesystem::directory_iterator(CR_CONTENT_DIR)) {
        if (entry.path().filename() != "fonts")
            std::filesystem::create_directory_symlink(entry.path(),
                                                      content / entry.path().filename());
    }
    std::ofstream(content / "fonts" / "DejaVuSans.ttf") << "not a font";
    std::filesystem::create_directories(folder / "data");
    const auto trace = folder / "trace.jsonl";
    // One frame is enough, since the font message has to appear while the count is still 0.
    const int status = cr::runApplication({"--headless", "--size", "320x180", "--frames", "1",
                                           "--content", content.string(), "--data-dir",
                                           (folder / "data").string(), "--trace", trace.string()});
    ASSERT_EQ(status, 0);
    int fontLines = 0;
    bool launch = false;
    for (const auto& l : readTrace(trace)) {
        if (l["event"] == "launch_screen") launch = l["plate"] == true;
        // Lines other than log may have no text in value, so they are skipped before it is
        // converted to a string.
        if (l["event"] != "log") continue;
        const std::string line = l["value"];
        if (line.find("font \"DejaVuSans\"") == std::string::npos) continue;
        ++fontLines;
        EXPECT_EQ(l["frame"], 0) << line;
        EXPECT_NE(line.find("using"), std::string::npos) << line;  // the fallback was taken
    }
    EXPECT_TRUE(launch);
    // Two bakes use the font, so reporting from both would give 2, and a silent fallback would
    // give 0.
    EXPECT_EQ(fontLines, 1);
    std::filesystem::remove_all(folder);
}

TEST(AppFlow, AClickOnAHiddenButtonFailsTheRun) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("app_fail");
    std::ofstream(folder.string() + ".txt") << "at 0.5 click GoButton\n";  // not in the main menu
    // The frame limit ends the run even if the failed click does not, so a regression shows up as
    // a wrong status instead of a hang.
    const int status = cr::runApplication({"--headless", "--no-render", "--content", CR_CONTENT_DIR,
                                           "--script", folder.string() + ".txt", "--data-dir",
                                           folder.string(), "--frames", "120"});
    EXPECT_EQ(status, 1);
    std::filesystem::remove(folder.string() + ".txt");
    std::filesystem::remove_all(folder);
}

// Status 2 stands for arguments that cannot be used, including a script that cannot be read. A run
// that starts and then fails gives 1, as in the tests before and after this one.
TEST(AppFlow, BadArgumentsExitWithTwo) {
    EXPECT_EQ(cr::runApplication({"--frames", "many"}), 2);
    EXPECT_EQ(cr::runApplication({"--ads", "fill=2"}), 2);
    EXPECT_EQ(cr::runApplication({"--headless", "--content", CR_CONTENT_DIR, "--script",
                                  "/nonexistent/script.txt"}),
              2);
    const auto folder = test::freshFolder("app_script_folder");
    std::filesystem::create_directories(folder);
    // On Linux a folder can be opened as a file stream and then yields no lines, so checking the
    // opening alone would accept it as a script without steps.
    EXPECT_EQ(cr::runApplication({"--headless", "--no-render", "--content", CR_CONTENT_DIR,
                                  "--script", folder.string()}),
              2)
        << "a folder is not an empty script";
    std::filesystem::remove_all(folder);
    // An empty folder name is refused, not taken to mean the current folder or a default.
    EXPECT_EQ(cr::runApplication(
                  {"--headless", "--no-render", "--content", CR_CONTENT_DIR, "--data-dir", ""}),
              2);
}

TEST(AppFlow, AFailedTraceWriteEndsTheRunWithOne) {
    // Linux offers this device for testing: it opens normally, but writes to it fail as if the
    // disk were full. The fault therefore appears after the arguments were accepted, hence status
    // 1 and not 2.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto folder = test::freshFolder("app_trace_full");
    EXPECT_EQ(
        cr::runApplication({"--headless", "--no-render", "--content", CR_CONTENT_DIR, "--frames",
                            "600", "--data-dir", folder.string(), "--trace", "/dev/full"}),
        1);
    std::filesystem::remove_all(folder);
}

TEST(ExternalLinks, OnlyHttpsLinksReachTheSystem) {
    cr::World world;
    world.setLogToStderr(false);
    world.trace().openInMemory();
    std::vector<std::string> opened;
    // Replacing openUrl keeps the test from starting a real browser and records what would have
    // been passed on.
    world.addSystem(std::make_unique<cr::DeviceServices>()).openUrl =
        [&opened](const std::string& url) { opened.push_back(url); };
    // The accepted entries show that the scheme is compared without regard to case. The refused
    // ones cover other schemes, an empty host, a space or line break inside the link, and an empty
    // string.
    const std::vector<std::pair<std::string, bool>> links = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"HTTPS://example.org/", true},
        {"http://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///local/path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"", false},
    };
    std::vector<std::string> expected;
    // Checks the predicate and the opening separately, so a caller that ignored the predicate
    // would show up as an extra entry in opened.
    for (const auto& [url, openable] : links) {
        EXPECT_EQ(cr::isOpenableLink(url), openable) << url;
        cr::openExternalLink(world, url);
        if (openable) expected.push_back(url);
    }
    EXPECT_EQ(opened, expected);
    int refusals = 0;
    // Adds 1 for each matching line, as a true condition converts to 1. The event test comes first
    // so that value is read as a string on log lines only.
    for (const auto& line : world.trace().lines())
        refusals += line["event"] == "log" &&
                    line["value"].get<std::string>().find("refused") != std::string::npos;
    // Ten links less the two that may open leaves eight, so each refusal must log one line.
    EXPECT_EQ(refusals, 8);
}

}  // namespace
}  // namespace game
