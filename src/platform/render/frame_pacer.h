#pragma once
// Keeps the GPU at most a fixed number of frames behind the CPU, and times frames on the GPU
// where the driver offers timer queries.
//
// A driver queues the commands of a frame and returns at once; nothing in GL ES makes the next
// frame wait for it, except a swap with vsync on a real window. Without that bound a fast CPU
// and a slow GPU (an offscreen surface, a software rasteriser, a phone's GPU on a heavy frame)
// let the queue grow: memory grows with it, input lags by the length of the queue, and a frame
// time measured on the CPU says nothing. After each present a fence marks the frame; when more
// than `framesInFlight` frames are marked and unfinished, the CPU waits for the oldest.
// Internal to the render library; used with the renderer's GL context current.
#include <deque>
#include <optional>
#include <string_view>

#include <epoxy/gl.h>

namespace cr::render {

// Whether the driver named `renderer` (GL_RENDERER) times a frame with its timer queries. Mesa's
// software rasterisers do not: each of their threads keeps only the begin and end stamps of the
// last screen tile it drew, so a query spanning a frame answers with about one tile's time.
bool timerQueriesTimeFrames(std::string_view renderer);

class FramePacer {
  public:
    explicit FramePacer(int framesInFlight);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Around the GL work of one frame (the timer query; nothing without timer queries that time
    // frames).
    void beginGpuWork();
    void endGpuWork();
    // After the frame was handed to the display: marks it, then waits while too many frames are
    // still unfinished.
    void framePresented();

    bool hasGpuTimer() const { return timerQueries_; }
    // GPU milliseconds of the newest frame whose timer result has come back.
    std::optional<double> lastGpuMilliseconds() const { return lastGpuMs_; }
    // Frames marked and not yet known to be finished.
    int framesQueued() const { return int(fences_.size()); }

  private:
    void collectTimerResults();

    int framesInFlight_;
    std::deque<GLsync> fences_;
    bool timerQueries_ = false;
    bool timing_ = false;
    std::deque<GLuint> pendingQueries_;  // ended, result not read yet; oldest first
    std::deque<GLuint> freeQueries_;
    std::optional<double> lastGpuMs_;
};

}  // namespace cr::render
