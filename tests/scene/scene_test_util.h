#pragma once
// Helpers shared by the scene tests: loading scene text into a world and a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "test_components.h"

namespace cr::test {

inline constexpr const char* kTestFile = "scenes/test.json";

// The errors `text` gets, one string each.
inline std::vector<std::string> errorsOf(const std::string& text, const SceneLimits& limits = {},
                                         const PartReader& parts = {},
                                         SceneReading reading = SceneReading::WaitingAsText) {
    std::vector<SceneError> errors;
    SceneBuilder builder = prepareSceneText(text, kTestFile, errors, limits, parts, reading);
    std::vector<std::string> out;
    for (const auto& e : errors)
        out.push_back(e.toString());
    if (builder && !out.empty()) out.push_back("(a builder came back despite the errors)");
    return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// A world that loads scene text through its build list, as the game does.
class SceneWorld {
  public:
    SceneWorld() {
        useTestSoundCatalog();
        world.setLogToStderr(false);
        world.trace().openInMemory();
    }

    // Adds `text` as scene `name` and loads it; false when it was refused.
    bool load(const std::string& name, const std::string& text, PartReader parts = {}) {
        world.sceneList().add(sceneFromText(name,
                                            static_cast<int>(world.sceneList().scenes().size()),
                                            text, kTestFile, std::move(parts)));
        return world.loadNow(name);
    }

    Entity* at(const std::string& path) const { return world.findByPath(path); }

    // Every "log" line the world wrote to its trace.
    std::string logText() {
        std::string out;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == "log") out += line.value("value", "") + "\n";
        }
        return out;
    }

    World world;
};

// A fresh folder under the system temp folder, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / ("cr_scene_" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "scenes");
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << text;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace cr::test
