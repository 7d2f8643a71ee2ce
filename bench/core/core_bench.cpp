// Frame cost of the engine core: many objects with empty components, many waiting routines.
#include <benchmark/benchmark.h>

#include "platform/core/world.h"

namespace {

class Empty : public cr::Component {
  protected:
    void onFrame() override {}
    void onLateFrame() override {}
};

// A wait of 1e9 seconds is about 31 years of world time, or 6e10 frames of 1/60 s, so no routine
// finishes while the benchmark runs and the waiting count stays constant.
cr::Routine waitLong() {
    co_await cr::waitSeconds(1e9);
}

void BM_FrameWithObjects(benchmark::State& state) {
    cr::World world;
    world.setLogToStderr(false);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        cr::Entity& e = world.create("Object" + std::to_string(i));
        e.add<Empty>();
        e.add<Empty>();
    }
    // One untimed frame first, so that work done only on the first frame after creation stays out
    // of the figure.
    world.runFrame(1.0 / 60.0);
    for (auto _ : state)
        world.runFrame(1.0 / 60.0);
    // An item is an object, not a component: with 1000 objects each iteration counts 1000 items,
    // although 2000 components were added.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000);

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    cr::World world;
    world.setLogToStderr(false);
    cr::Entity& e = world.create("Owner");
    auto& owner = e.add<Empty>();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        owner.startRoutine(waitLong());
    world.runFrame(1.0 / 60.0);
    for (auto _ : state)
        world.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(1000);

void BM_EmptyFrame(benchmark::State& state) {
    cr::World world;
    for (auto _ : state)
        world.runFrame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
