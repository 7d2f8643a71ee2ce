// The shipped play scene on a course, drawn at 1280x720 on the offscreen driver with the game's
// own systems: the frame's draw calls and triangles (the budget is 100 and 150,000 on level 10)
// and its time. Arg: the level. The briefing is closed and the camera follows the horse down the
// first line at full stick.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/adsdk/ad_host.h"
#include "platform/anim/animation_system.h"
#include "platform/app/content_kinds.h"
#include "platform/audio/audio_system.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"
#include "platform/scene/build_list.h"
#include "platform/ui/ui_system.h"
#include "state/static_variables.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_PlaySceneFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string error;
    auto display = cr::openAppDisplay(true, 1280, 720, 1.0f, error);
    if (!display) {
        state.SkipWithError(error.c_str());
        return;
    }
    game::StaticVariables::restoreInitialValues();
    game::StaticVariables::levelId = level;
    game::StaticVariables::PlayerID = 1;
    cr::setContentFolder(CR_CONTENT_DIR);
    cr::registerContentKinds(CR_CONTENT_DIR);
    cr::World world;
    world.setLogToStderr(false);
    const auto prefs = std::filesystem::temp_directory_path() / "cr_play_bench_prefs";
    world.prefs().open(prefs, [](const std::string&) {});
    if (!cr::loadBuildList(std::string(CR_CONTENT_DIR) + "/scenes/build_list.json",
                           world.sceneList(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    cr::RenderSystem& rs = cr::installRenderer(world, *display);
    cr::UiSystem& ui = cr::installUi(world, &rs);
    cr::installPhysics(world);
    cr::installAnimation(world);
    cr::installAudio(world, false);
    cr::adsdk::TestNetworkSettings noFill;
    noFill.fillRate = 0.0;
    cr::AdHostOptions adOptions;
    adOptions.headless = true;
    cr::installAds(world, noFill, adOptions);
    if (!world.loadNow("Play")) {
        state.SkipWithError("the play scene did not load");
        return;
    }
    for (int i = 0; i < 60; ++i)  // the course is set up and its batch built under the briefing
        world.runFrame(kFrame);
    std::string whyNot;
    if (!ui.click("OkButton", whyNot)) {
        state.SkipWithError(("the briefing did not close: " + whyNot).c_str());
        return;
    }
    world.controls().setStickOverride("CharacterMove", {0.0f, 1.0f});
    for (int i = 0; i < 60; ++i)  // a second into the first line
        world.runFrame(kFrame);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.runFrame(kFrame);
        rs.renderer().finish();
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    state.counters["draw_calls"] = rs.lastStats().drawCalls;
    state.counters["triangles"] = rs.lastStats().triangles;
    state.counters["culled"] = rs.lastStats().culled;
    state.counters["ms"] = 1000.0 * total.count() / double(state.iterations());
    std::filesystem::remove_all(prefs);
}
BENCHMARK(BM_PlaySceneFrame)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
