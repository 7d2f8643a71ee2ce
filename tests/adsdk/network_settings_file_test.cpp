// The test ad network's settings file: what it accepts, and that a bad file changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/adsdk/test_network_settings.h"

namespace cr::adsdk {
namespace {

// Each test gets its own object of this class, so the folder exists before the test body runs and
// is removed with whatever the test wrote there after it ends.
class NetworkSettingsFileTest : public ::testing::Test {
  protected:
    NetworkSettingsFileTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Both the test name and the object's address go into the folder name, so different tests
        // running at the same time do not overwrite each other's file.
        dir_ = std::filesystem::temp_directory_path() /
               ("cr_ads_settings_" + std::string(info->name()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    ~NetworkSettingsFileTest() override {
        // With an error code passed in, a failed removal is reported there instead of thrown; an
        // exception leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path write(const std::string& text) {
        // The name is the same on each call, so a new case truncates and replaces the previous
        // one. The temporary stream closes at the end of its statement, which means the text is on
        // disk before the path is returned.
        const auto path = dir_ / "ads_network.json";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(NetworkSettingsFileTest, ReadsTheGivenKeysAndKeepsTheRest) {
    struct Case {
        const char* text;
        bool off;
        double fill;
        double latency;
    };
    // A key that is absent must leave the preset value alone: {"latency": 2} expects fill 0.3 from
    // the preset and latency 2.0 from the file. The rows also cover both ends of the fill range,
    // whole numbers, and white space around the object.
    const Case cases[] = {
        {R"({"fill": 0.75, "latency": 0.5})", false, 0.75, 0.5},
        {R"({"latency": 2})", false, 0.3, 2.0},
        {R"({"fill": 0})", false, 0.0, 0.1},
        {R"({"off": true})", true, 0.3, 0.1},
        {R"({})", false, 0.3, 0.1},
        {" {\"fill\": 1, \"latency\": 0, \"off\": false}\n", false, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestNetworkSettings settings;
        settings.fillRate = 0.3;
        settings.latencySeconds = 0.1;
        std::string error;
        ASSERT_TRUE(loadTestNetworkSettingsFile(write(c.text), settings, error)) << error;
        EXPECT_EQ(settings.networkOff, c.off);
        EXPECT_DOUBLE_EQ(settings.fillRate, c.fill);
        EXPECT_DOUBLE_EQ(settings.latencySeconds, c.latency);
    }
}

TEST_F(NetworkSettingsFileTest, BadFilesAreRefusedWithAReasonAndChangeNothing) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // The misspelt "latncy" row also carries a valid fill of 0.5, so it shows that good keys are
    // not applied when another key is refused. The last row is well-formed JSON with an unknown
    // key, yet the reason expected is its size.
    const Case cases[] = {
        {"{\"fill\": 0.5,", "not valid JSON"},
        {"", "not valid JSON"},
        {"[0.5, 0.2]", "expected a JSON object"},
        {R"({"fill": 1.5})", "\"fill\" must be a number from 0 to 1"},
        {R"({"fill": -0.1})", "\"fill\" must be"},
        {R"({"fill": "high"})", "\"fill\" must be"},
        {R"({"latency": -1})", "\"latency\" must be a number of seconds >= 0"},
        {R"({"latency": null})", "\"latency\" must be"},
        {R"({"off": 1})", "\"off\" must be true or false"},
        {R"({"fill": 0.5, "latncy": 0.2})", "unknown key \"latncy\""},
        {"{\"pad\": \"" + std::string(70000, 'x') + "\"}", "larger than"},
    };
    for (const Case& c : cases) {
        // Cutting the text to 40 characters keeps the 70000-character row from flooding a failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 40));
        TestNetworkSettings settings;
        settings.fillRate = 0.3;
        std::string error;
        EXPECT_FALSE(loadTestNetworkSettingsFile(write(c.text), settings, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_DOUBLE_EQ(settings.fillRate, 0.3);
        EXPECT_FALSE(settings.networkOff);
    }
}

TEST_F(NetworkSettingsFileTest, MissingFileOrAFolderIsAnError) {
    TestNetworkSettings settings;
    std::string error;
    EXPECT_FALSE(loadTestNetworkSettingsFile(dir_ / "none.json", settings, error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
    // Cleared so that the non-empty check below can only be met by the second call.
    error.clear();
    EXPECT_FALSE(loadTestNetworkSettingsFile(dir_, settings, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cr::adsdk
