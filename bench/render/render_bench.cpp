// Frame cost of a course-sized scene against an empty frame at 1280x720, and the time from
// nothing to the first presented frame. Runs on the offscreen driver (llvmpipe on CI).
//
// Frame benchmarks measure wall time and wait for the GPU after each present, so the figures
// are whole frames, not just the time to queue commands.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "course_scene.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"

namespace cr::render::bench {
namespace {

DisplayOptions benchDisplay() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    DisplayOptions o;
    o.headless = true;
    o.vsync = false;
    return o;
}

// One display, renderer and course shared by the frame benchmarks.
struct Context {
    std::unique_ptr<Display> display;
    std::unique_ptr<Renderer> renderer;
    CourseScene course;
};

Context* context(benchmark::State& state) {
    static std::unique_ptr<Context> shared;
    if (!shared) {
        auto c = std::make_unique<Context>();
        std::string error;
        c->display = Display::open(benchDisplay(), &error);
        if (c->display) c->renderer = Renderer::create(*c->display, {}, &error);
        if (!c->renderer) {
            state.SkipWithError(error.c_str());
            return nullptr;
        }
        c->course = buildCourse(*c->renderer);
        shared = std::move(c);
    }
    shared->display->makeCurrent();
    return shared.get();
}

double gEmptyFrameSeconds = 0.0;

template <class Draw>
double runFrames(benchmark::State& state, Context& c, Draw&& draw) {
    const auto start = std::chrono::steady_clock::now();
    float time = 0.0f;
    for (auto _ : state) {
        draw(time);
        c.display->present();
        c.renderer->finish();
        time += 1.0f / 60.0f;
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    return state.iterations() ? total.count() / double(state.iterations()) : 0.0;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        auto display = Display::open(benchDisplay(), &error);
        auto renderer = display ? Renderer::create(*display, {}, &error) : nullptr;
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        const CourseScene course = buildCourse(*renderer);
        submitCourseFrame(*renderer, course, 0.0f, true);
        renderer->endFrame();
        display->present();
        renderer->finish();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_EmptyFrame(benchmark::State& state) {
    Context* c = context(state);
    if (!c) return;
    FrameSetup setup;
    setup.drawSky = false;
    setup.shadows.enabled = false;
    gEmptyFrameSeconds = runFrames(state, *c, [&](float) {
        c->renderer->beginFrame(setup);
        c->renderer->endFrame();
    });
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Args: shadow map on (1) or blob shadows only (0); course as a static batch (1) or every item
// drawn on its own (0).
void BM_CourseFrame(benchmark::State& state) {
    Context* c = context(state);
    if (!c) return;
    const bool shadowMap = state.range(0) != 0, batched = state.range(1) != 0;
    FrameStats stats;
    const double seconds = runFrames(state, *c, [&](float time) {
        submitCourseFrame(*c->renderer, c->course, time, shadowMap, batched);
        stats = c->renderer->endFrame();
    });
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["course_items"] = double(c->course.items.size());
    if (gEmptyFrameSeconds > 0.0) state.counters["ratio_vs_empty"] = seconds / gEmptyFrameSeconds;
}
BENCHMARK(BM_CourseFrame)
    ->ArgNames({"shadow_map", "batched"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cr::render::bench
