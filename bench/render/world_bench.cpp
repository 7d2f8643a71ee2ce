// The RenderSystem on a course-sized scene built from components, at 1280x720 on the offscreen
// driver, against an empty world's frame; and the time from nothing to the first presented
// frame of that scene. A frame is World::runFrame (animation, drawing, presenting) followed by
// waiting for the GPU, so each figure is a whole frame of work.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "course_world.h"
#include "platform/anim/animation_system.h"
#include "platform/core/content_folder.h"
#include "platform/core/process_memory.h"
#include "platform/render/render_system.h"

namespace cr::bench {
namespace {

constexpr double kFrame = 1.0 / 60.0;

std::unique_ptr<render::Display> openDisplay(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string error;
    auto display = openAppDisplay(true, 1280, 720, 1.0f, error);
    if (!display) state.SkipWithError(error.c_str());
    return display;
}

void useShippedContent() {
    setContentFolder(CR_CONTENT_DIR);
    registerRenderAssets(CR_CONTENT_DIR);
    registerAnimationAssets(CR_CONTENT_DIR);
}

double gEmptyWorldFrame = 0.0;

void BM_WorldEmptyFrame(benchmark::State& state) {
    useShippedContent();
    auto display = openDisplay(state);
    if (!display) return;
    World world;
    world.setLogToStderr(false);
    RenderSystem& rs = installRenderer(world, *display);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.runFrame(kFrame);
        rs.renderer().finish();
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    gEmptyWorldFrame = total.count() / double(state.iterations());
}
BENCHMARK(BM_WorldEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Args: shadow map size (0: blob shadows, the game's default); render scale in hundredths.
void BM_WorldCourseFrame(benchmark::State& state) {
    useShippedContent();
    auto display = openDisplay(state);
    if (!display) return;
    World world;
    world.setLogToStderr(false);
    RenderSettings settings;
    settings.shadowMapSize = int(state.range(0));
    settings.renderScale = float(state.range(1)) / 100.0f;
    RenderSystem& rs = installRenderer(world, *display, settings);
    installAnimation(world);
    CourseWorld course = buildCourseWorld(world);
    float time = 0.0f;
    moveCourseWorld(course, time);
    world.runFrame(kFrame);  // the static batch is built in the first frame
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        time += float(kFrame);
        moveCourseWorld(course, time);
        world.runFrame(kFrame);
        rs.renderer().finish();
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    const double seconds = total.count() / double(state.iterations());
    state.counters["draw_calls"] = rs.lastStats().drawCalls;
    state.counters["triangles"] = rs.lastStats().triangles;
    state.counters["static_objects"] = course.staticObjects;
    state.counters["dynamic_objects"] = course.dynamicObjects;
    // The same figures --stats reports for the game.
    const render::GpuMemory memory = rs.renderer().memory();
    state.counters["texture_MiB"] = double(memory.textureBytes) / (1024.0 * 1024.0);
    state.counters["buffer_MiB"] = double(memory.bufferBytes) / (1024.0 * 1024.0);
    state.counters["rss_MiB"] = double(readProcessMemory().residentBytes) / (1024.0 * 1024.0);
    if (gEmptyWorldFrame > 0.0) state.counters["ratio_vs_empty"] = seconds / gEmptyWorldFrame;
}
BENCHMARK(BM_WorldCourseFrame)
    ->ArgNames({"shadow_map", "render_scale"})
    ->Args({0, 100})
    ->Args({0, 70})
    ->Args({0, 50})
    ->Args({1024, 100})
    ->Args({2048, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From no display to the first presented frame of the course: open the display, build the
// renderer, create the objects, then one frame (meshes made, the static batch built, drawn).
void BM_WorldStartupToFirstFrame(benchmark::State& state) {
    useShippedContent();
    for (auto _ : state) {
        auto display = openDisplay(state);
        if (!display) return;
        auto world = std::make_unique<World>();
        world->setLogToStderr(false);
        RenderSystem& rs = installRenderer(*world, *display);
        installAnimation(*world);
        CourseWorld course = buildCourseWorld(*world);
        moveCourseWorld(course, 0.0f);
        world->runFrame(kFrame);
        rs.renderer().finish();
        state.PauseTiming();  // tearing down is not part of starting up
        world.reset();
        display.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace cr::bench
