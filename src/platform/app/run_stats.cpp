/*
 * Measures frames and reports them at two levels: a trace event about once a second and one
 * summary line for the run. The end of the SceneLoad phase closes a frame; its times go both into
 * per-second lists, which writeEvent sorts and clears, and into whole-run histograms, whose size
 * does not grow with the run. CPU time is read for the calling thread, so the object must be built
 * on the thread that runs the frames, or the first difference would mix two threads.
 */
#include "platform/app/run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "platform/core/process_memory.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace cr {

namespace {

constexpr double kEventPeriodSeconds = 1.0;

// CPU time of the calling thread: what the main thread itself spent, without the time it
// waited for the GPU, the display or the loop's hold.
double threadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps three decimals, whole microseconds: 16.66667 becomes 16.667.
double roundedMs(double ms) {
    return std::round(ms * 1000.0) / 1000.0;
}

// {"min","median","max"} of a second's values; null when there are none.
nlohmann::json spreadOf(std::vector<double>& values) {
    // Sorts the caller's list in place, which loses the frame order; writeEvent clears the lists
    // right after. For 4, 1, 3, 2 the middle pair 2 and 3 gives a median of 2.5.
    if (values.empty()) return nullptr;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {{"min", roundedMs(values.front())},
            {"median", roundedMs(median)},
            {"max", roundedMs(values.back())}};
}

std::string spreadText(const char* name, const MillisecondSpread& s) {
    char text[128];
    std::snprintf(text, sizeof text, "; %s ms min/median/max %.2f/%.2f/%.2f", name, s.min(),
                  s.median(), s.max());
    return text;
}

}  // namespace

void MillisecondSpread::add(double ms) {
    // NaN or infinity would make the int conversion below undefined, and a negative time could
    // give a negative bin.
    if (!std::isfinite(ms) || ms < 0.0) return;
    // The first sample sets both bounds; otherwise the initial zero would hold the minimum at 0.
    min_ = count_ ? std::min(min_, ms) : ms;
    max_ = count_ ? std::max(max_, ms) : ms;
    ++count_;
    // Bin i starts at i * 0.05 ms, so 16.67 ms lands in bin 333. From 1000 ms up, samples share
    // the extra last bin, 20000.
    ++bins_[std::size_t(std::min(int(ms / kStep), kBins))];
}

double MillisecondSpread::median() const {
    if (count_ == 0) return 0.0;
    // Rank of the middle sample, the lower one for an even count: 3 of 5, 2 of 4.
    const std::int64_t half = (count_ + 1) / 2;
    std::int64_t seen = 0;
    for (int i = 0; i <= kBins; ++i) {
        seen += bins_[std::size_t(i)];
        // The bin's middle stands for its samples, about 0.025 ms off at most below one second.
        // Clamping to the exact extremes makes a single 16.67 ms sample give 16.67 and not 16.675.
        if (seen >= half) return std::clamp((i + 0.5) * kStep, min_, max_);
    }
    return max_;
}

RunStats::RunStats(RenderSystem* render)
    : render_(render),
      start_(Clock::now()),
      lastFrameEnd_(start_),
      secondStart_(start_),
      lastCpuSeconds_(threadCpuSeconds()) {}

void RunStats::phaseEnded(World& world, FramePhase phase) {
    if (phase == FramePhase::SceneLoad) frameEnded(world);
}

void RunStats::frameEnded(World& world) {
    const Clock::time_point now = Clock::now();
    const double cpu = threadCpuSeconds();
    const double frameMs = std::chrono::duration<double, std::milli>(now - lastFrameEnd_).count();
    const double cpuMs = (cpu - lastCpuSeconds_) * 1000.0;
    lastFrameEnd_ = now;
    lastCpuSeconds_ = cpu;
    frameMs_.push_back(frameMs);
    cpuMs_.push_back(cpuMs);
    runFrameMs_.add(frameMs);
    runCpuMs_.add(cpuMs);
    if (render_ && render_->rendering()) {
        // The GPU time is optional, so gpuMs_ may hold fewer values than frameMs_, or none, which
        // spreadOf reports as null.
        if (const auto gpu = render_->renderer().lastGpuMilliseconds()) {
            gpuMs_.push_back(*gpu);
            runGpuMs_.add(*gpu);
        }
    }
    if (std::chrono::duration<double>(now - secondStart_).count() >= kEventPeriodSeconds) {
        writeEvent(world);
        // Restarts from now instead of adding one second, so a long stall gives one event and not
        // a burst of late ones. A period therefore runs slightly over a second.
        secondStart_ = now;
    }
}

void RunStats::runEnded(World& world) {
    // An empty list means the last frame already wrote its event, or no frame ran, so no event
    // with zero frames is added.
    if (!frameMs_.empty()) writeEvent(world);
}

void RunStats::writeEvent(World& world) {
    nlohmann::json fields;
    fields["frames"] = frameMs_.size();
    fields["frame_ms"] = spreadOf(frameMs_);
    fields["cpu_ms"] = spreadOf(cpuMs_);
    fields["gpu_ms"] = spreadOf(gpuMs_);
    if (render_ && render_->rendering()) {
        const render::FrameStats& last = render_->lastStats();
        const render::GpuMemory memory = render_->renderer().memory();
        fields["render_scale"] = render_->renderer().renderScale();
        fields["draw_calls"] = last.drawCalls;
        fields["triangles"] = last.triangles;
        fields["texture_bytes"] = memory.textureBytes;
        fields["buffer_bytes"] = memory.bufferBytes;
    }
    fields["rss_bytes"] = readProcessMemory().residentBytes;
    world.trace().write("stats", fields);
    frameMs_.clear();
    cpuMs_.clear();
    gpuMs_.clear();
}

std::string RunStats::summaryLine() const {
    // Runs from construction to the end of the last frame, so work after the loop does not stretch
    // it.
    const double seconds = std::chrono::duration<double>(lastFrameEnd_ - start_).count();
    char head[96];
    std::snprintf(head, sizeof head, "stats: %lld frames in %.2f s",
                  static_cast<long long>(runFrameMs_.count()), seconds);
    std::string line = head + spreadText("frame", runFrameMs_) + spreadText("cpu", runCpuMs_);
    if (!render_)
        line += "; nothing drawn";
    else
        line += runGpuMs_.count() ? spreadText("gpu", runGpuMs_) : "; no GPU timer queries";
    char tail[64];
    std::snprintf(tail, sizeof tail, "; peak RSS %.1f MiB",
                  double(readProcessMemory().peakResidentBytes) / (1024.0 * 1024.0));
    return line + tail;
}

}  // namespace cr
