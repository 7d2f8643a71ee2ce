#pragma once
// --stats: figures of the running game. Once a second of real time a "stats" trace event gives
// that second's frames (count; wall and main-thread CPU milliseconds per frame, min, median and
// max; GPU milliseconds where the driver has timer queries), the last frame's draw calls and
// triangles, the renderer's texture and buffer bytes and the process's resident memory. At the
// end summaryLine() gives the same for the whole run on one line.
//
// A frame is measured from the end of one world frame to the end of the next, so it includes
// presenting, the wait for the GPU's queue of frames and the loop's hold in a window.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world_system.h"

namespace cr {

class RenderSystem;

// Milliseconds in steps of 0.05 up to one second (longer counts as one second for the median
// only), for the median of a whole run without keeping every frame. Min and max are exact.
class MillisecondSpread {
  public:
    void add(double ms);
    std::int64_t count() const { return count_; }
    double min() const { return count_ ? min_ : 0.0; }
    double max() const { return count_ ? max_ : 0.0; }
    double median() const;

  private:
    static constexpr double kStep = 0.05;
    static constexpr int kBins = 20000;
    std::vector<std::uint32_t> bins_ = std::vector<std::uint32_t>(kBins + 1, 0);
    std::int64_t count_ = 0;
    double min_ = 0.0;
    double max_ = 0.0;
};

class RunStats final : public WorldSystem {
  public:
    explicit RunStats(RenderSystem* render);

    void phaseEnded(World& world, FramePhase phase) override;
    // At the end of the run: the event for the frames of the last, unfinished second.
    void runEnded(World& world);
    std::string summaryLine() const;

  private:
    using Clock = std::chrono::steady_clock;
    void frameEnded(World& world);
    void writeEvent(World& world);

    RenderSystem* render_;
    Clock::time_point start_;
    Clock::time_point lastFrameEnd_;
    Clock::time_point secondStart_;
    double lastCpuSeconds_ = 0.0;
    // This second's frames.
    std::vector<double> frameMs_, cpuMs_, gpuMs_;
    // The whole run's.
    MillisecondSpread runFrameMs_, runCpuMs_, runGpuMs_;
};

}  // namespace cr
