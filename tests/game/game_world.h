#pragma once
// A world set up like the game's, without a window: every engine system but rendering, the test
// scenes of tests/game/scenes (or the shipped ones), an in-memory trace and preferences in a fresh
// temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "level/game_manager.h"
#include "level/main_script.h"
#include "platform/adsdk/ad_host.h"
#include "platform/anim/animation_system.h"
#include "platform/app/content_kinds.h"
#include "platform/audio/audio_system.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/scene/build_list.h"
#include "platform/ui/ui_system.h"
#include "state/static_variables.h"

namespace game::test {

inline std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("cr_game_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

struct GameOptions {
    int level = 1;
    int animal = 1;
    // Interstitials never fill by default, so every ShowInterstitial call is one "request" trace
    // event and no full-screen ad interrupts the ride.
    std::string adSettings = "fill=0,latency=0";
    std::string scene = "Play";
    // The folder of the build list: the test scenes, or CR_CONTENT_DIR "/scenes" for the shipped.
    std::string scenes = CR_GAME_SCENES;
    // A per-user folder that outlives this world (a later "run of the app" opens it again); the
    // caller removes it. Empty: a fresh folder, removed with the world.
    std::filesystem::path keptFolder = {};
    // Runs once the systems are installed, before the first scene loads (the app's start step).
    std::function<void(cr::World&)> beforeFirstScene = {};
};

// The shipped scenes, from the main menu on.
inline GameOptions shippedFromTheMenu() {
    GameOptions options;
    options.scene = "MainMenu";
    options.scenes = std::string(CR_CONTENT_DIR) + "/scenes";
    return options;
}

class GameWorld {
  public:
    explicit GameWorld(const GameOptions& options = {}, const std::string& folderName = "prefs") {
        StaticVariables::restoreInitialValues();
        StaticVariables::levelId = options.level;
        StaticVariables::PlayerID = options.animal;
        cr::setContentFolder(CR_CONTENT_DIR);
        cr::registerContentKinds(CR_CONTENT_DIR);
        world.setLogToStderr(false);
        world.trace().openInMemory();
        folder = options.keptFolder.empty() ? freshFolder(folderName) : options.keptFolder;
        removeFolder_ = options.keptFolder.empty();
        world.prefs().open(folder, [this](const std::string& line) { world.log(line); });
        std::string errors;
        EXPECT_TRUE(
            cr::loadBuildList(options.scenes + "/build_list.json", world.sceneList(), errors))
            << errors;
        ui = &cr::installUi(world, nullptr);
        cr::installPhysics(world);
        cr::installAnimation(world);
        cr::installAudio(world, false);
        const auto parsed = cr::adsdk::parseTestNetworkSettings(options.adSettings);
        EXPECT_TRUE(parsed.settings.has_value()) << parsed.error;
        cr::AdHostOptions adOptions;
        adOptions.headless = true;
        adOptions.seed = 7;
        ads = &cr::installAds(world, parsed.settings.value_or(cr::adsdk::TestNetworkSettings{}),
                              adOptions);
        if (options.beforeFirstScene) options.beforeFirstScene(world);
        EXPECT_TRUE(world.loadNow(options.scene));
    }
    ~GameWorld() {
        if (removeFolder_) std::filesystem::remove_all(folder);
    }

    // Runs frames the way the app does: no game frames while a full-screen ad is open.
    void frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            if (ads->fullscreenOpen()) {
                ads->suspendedFrame(dt);
                continue;
            }
            world.runFrame(dt);
        }
    }
    void seconds(double s, double dt = 1.0 / 60.0) { frames(static_cast<int>(s / dt + 0.5), dt); }
    // Runs until `done` holds (at most `limit` frames); true when it did.
    template <class Pred>
    bool until(Pred done, int limit = 6000, double dt = 1.0 / 60.0) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1, dt);
        }
        return done();
    }

    // Presses a button as the pointer would.
    ::testing::AssertionResult press(const std::string& name) {
        std::string why;
        if (ui->click(name, why)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << ": " << why;
    }
    // Runs until the named scene is the active one (at most 10 s), then five frames more.
    ::testing::AssertionResult reach(const std::string& scene) {
        if (!until([&] { return world.activeSceneName() == scene; }, 600))
            return ::testing::AssertionFailure() << "never reached " << scene;
        frames(5);
        return ::testing::AssertionSuccess();
    }

    // From the main menu to the briefing of level 1, clicking through as a player does.
    ::testing::AssertionResult menuToTheBriefing() {
        const std::pair<const char*, const char*> steps[] = {
            {"PlayButton", "AnimalSelection"}, {"GoButton", "LevelSelection"}, {"Level1", "Play"}};
        for (const auto& [button, scene] : steps) {
            if (auto pressed = press(button); !pressed) return pressed;
            if (auto reached = reach(scene); !reached) return reached;
        }
        return ::testing::AssertionSuccess();
    }

    GameManager& manager() { return *GameManager::Instance(world); }
    MainScript& clock() { return *manager()._mainscriptObject; }
    cr::Entity& rider() { return *manager()._player; }
    cr::Entity* find(const std::string& path) { return world.findByPath(path); }
    void stick(float h, float v) { world.controls().setStickOverride("CharacterMove", {h, v}); }
    // Puts the ridden animal somewhere, facing +z.
    void place(glm::vec3 at) {
        rider().setPosition(at);
        rider().setEulerAngles({0, 0, 0});
    }
    // Rides straight ahead (+z) from `from` until `done` or `limit` frames; true when it held.
    template <class Pred>
    bool rideForward(glm::vec3 from, Pred done, int limit = 900) {
        place(from);
        stick(0.0f, 1.0f);
        const bool ok = until(done, limit);
        stick(0.0f, 0.0f);
        return ok;
    }
    // Closes the objective briefing as the OK button would.
    void closeBriefing() {
        std::string why;
        EXPECT_TRUE(ui->click("OkButton", why)) << why;
        frames(1);
    }
    std::string text(const std::string& path) {
        cr::Entity* e = find(path);
        auto* l = e ? e->component<cr::Label>() : nullptr;
        return l ? l->text() : "(no label at " + path + ")";
    }
    int count(const std::string& event, const std::string& key = "",
              const std::string& value = "") {
        int n = 0;
        for (const auto& line : world.trace().lines()) {
            if (line["event"] != event) continue;
            if (!key.empty() && (!line.contains(key) || line[key] != value)) continue;
            ++n;
        }
        return n;
    }
    // Interstitial requests so far (with nothing filling, each ShowInterstitial call is one).
    int interstitialRequests() {
        int n = 0;
        for (const auto& line : world.trace().lines()) {
            if (line["event"] == "ad" && line["format"] == "interstitial" &&
                line["action"] == "request")
                ++n;
        }
        return n;
    }
    // The trace's event names from `from` on, for order checks.
    std::vector<std::string> eventsSince(std::size_t from) {
        std::vector<std::string> out;
        const auto& lines = world.trace().lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            std::string e = lines[i]["event"];
            if (e == "ad")
                e += ":" + lines[i]["format"].get<std::string>() + ":" +
                     lines[i]["action"].get<std::string>();
            if (e == "active")
                e += ":" + lines[i]["object"].get<std::string>() + ":" +
                     (lines[i]["value"].get<bool>() ? "on" : "off");
            if (e == "time_scale") e += ":" + std::to_string(lines[i]["value"].get<double>());
            out.push_back(e);
        }
        return out;
    }
    std::size_t traceSize() { return world.trace().lines().size(); }

    cr::World world;
    cr::UiSystem* ui = nullptr;
    cr::AdHost* ads = nullptr;
    std::filesystem::path folder;

  private:
    bool removeFolder_ = true;
};

}  // namespace game::test
