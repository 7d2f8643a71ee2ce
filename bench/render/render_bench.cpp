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
#include "platform/anim/animation_json.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_file.h"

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
double gCourseFrameSeconds[2] = {0.0, 0.0};  // batched, by shadow map off (0) and on (1)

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
    if (batched) gCourseFrameSeconds[shadowMap ? 1 : 0] = seconds;
}
BENCHMARK(BM_CourseFrame)
    ->ArgNames({"shadow_map", "batched"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The two shipped skinned horses with riders, posed from the "Run" clip every frame (sampling,
// the bone hierarchy and the palette on the CPU, skinning in the vertex shader) in place of the
// primitive horses. Arg: shadow map on (1) or blob shadows only (0).
void BM_CourseFrameSkinnedHorses(benchmark::State& state) {
    Context* c = context(state);
    if (!c) return;
    const bool shadowMap = state.range(0) != 0;
    const ClipSetResult clips = loadClipSetFile(CR_CONTENT_DIR "/anims/horse.json");
    const AnimationClip* run = nullptr;
    for (const AnimationClip& clip : clips.clips)
        if (clip.name == "Run") run = &clip;
    MeshId meshes[2];
    const Skeleton* skeleton = nullptr;
    for (int h = 0; h < 2; ++h) {
        const SkinnedMeshResult& file =
            skinnedMesh(CR_CONTENT_DIR, h == 0 ? "horse_chestnut" : "horse_grey");
        if (!file.ok() || !run) {
            state.SkipWithError(file.ok() ? "no Run clip" : file.error.c_str());
            return;
        }
        meshes[h] = c->renderer->createSkinnedMesh(file.mesh);
        skeleton = &file.mesh.skeleton;
    }
    std::vector<int> boneOfTrack;  // tracks are "Body/BONE"
    for (const AnimationTrack& track : run->tracks)
        boneOfTrack.push_back(skeleton->find(std::string_view(track.target).substr(5)));
    const MaterialId white = c->renderer->createMaterial({});
    std::vector<TrackPose> sampled;
    std::vector<BoneTransform> pose = skeleton->restPose();
    std::vector<glm::vec4> palette;
    int drawn = 0;
    const HorseDraw horse = [&](Renderer& r, glm::vec3 at, float yaw, float time) {
        run->sample(time, sampled);
        for (std::size_t i = 0; i < sampled.size(); ++i) {
            if (boneOfTrack[i] < 0) continue;
            BoneTransform& bone = pose[std::size_t(boneOfTrack[i])];
            if (sampled[i].hasPosition) bone.position = sampled[i].position;
            if (sampled[i].hasRotation) bone.rotation = sampled[i].rotation;
        }
        skeleton->palette(pose, palette);
        const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1), at), yaw, {0, 1, 0});
        r.submitSkinned({meshes[drawn++ % 2], white, model, glm::vec4(1)}, palette);
    };
    FrameStats stats;
    const double seconds = runFrames(state, *c, [&](float time) {
        submitCourseFrame(*c->renderer, c->course, time, shadowMap, true, horse);
        stats = c->renderer->endFrame();
    });
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    const double boxed = gCourseFrameSeconds[shadowMap ? 1 : 0];
    if (boxed > 0.0) state.counters["ratio_vs_box_horses"] = seconds / boxed;
    for (MeshId id : meshes)
        c->renderer->destroyMesh(id);
    c->renderer->destroyMaterial(white);
}
BENCHMARK(BM_CourseFrameSkinnedHorses)
    ->ArgNames({"shadow_map"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace cr::render::bench
