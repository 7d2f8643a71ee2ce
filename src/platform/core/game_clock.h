#pragma once
// Game time: one app-wide time scale (it survives scene loads), the frame time in game time and
// unscaled, and the clocks they add up to.
#include <cstdint>
#include <functional>

namespace cr {

class GameClock {
  public:
    static constexpr double kFixedStep = 0.02;  // seconds of game time per fixed physics step

    double timeScale() const { return timeScale_; }
    // Takes effect from the next frame's frame time on.
    void setTimeScale(double scale);

    // The last frame's duration: scaled by the time scale (0 while it is 0), and unscaled.
    double frameTime() const { return frameTime_; }
    double unscaledFrameTime() const { return unscaledFrameTime_; }
    // Seconds of game time and of real (unscaled) time since the world started.
    double gameTime() const { return gameTime_; }
    double unscaledTime() const { return unscaledTime_; }
    // The current frame: 1 for the first frame, 0 before it (startup and the first scene load).
    std::uint64_t frame() const { return frame_; }
    // Inside a fixed physics step, frameTime reads the fixed step.
    bool inFixedStep() const { return inFixedStep_; }

    // Called by the world at the start of a frame.
    void beginFrame(double unscaledSeconds);
    // Fixed steps due this frame; consumes them from the accumulator.
    int takeFixedSteps();
    void setInFixedStep(bool value);

    // Observer of time-scale changes (the trace).
    std::function<void(double)> onTimeScaleChanged;

  private:
    double timeScale_ = 1.0;
    double frameTime_ = 0.0;
    double savedFrameTime_ = 0.0;
    double unscaledFrameTime_ = 0.0;
    double gameTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace cr
