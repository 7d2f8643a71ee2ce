#include "platform/core/game_clock.h"

#include <cmath>

namespace cr {

namespace {
// Frame times are sums of binary fractions such as 1/60; a tiny tolerance keeps a fixed step that
// is due "exactly" from slipping into the next frame.
constexpr double kTolerance = 1e-9;
// A frame never runs more fixed steps than this; a longer frame drops the rest of its time.
constexpr int kMaxFixedStepsPerFrame = 1000;
}  // namespace

void GameClock::setTimeScale(double scale) {
    if (!std::isfinite(scale)) return;
    if (scale < 0.0) scale = 0.0;
    if (scale == timeScale_) return;
    timeScale_ = scale;
    if (onTimeScaleChanged) onTimeScaleChanged(scale);
}

void GameClock::beginFrame(double unscaledSeconds) {
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0) unscaledSeconds = 0.0;
    // Advance the clocks by the previous frame, so they read the time at this frame's start.
    // Frame 0 is the time before the first frame (startup, the first scene load).
    unscaledTime_ += unscaledFrameTime_;
    gameTime_ += frameTime_;
    ++frame_;
    unscaledFrameTime_ = unscaledSeconds;
    frameTime_ = unscaledSeconds * timeScale_;
    fixedAccumulator_ += frameTime_;
}

int GameClock::takeFixedSteps() {
    int steps = 0;
    while (fixedAccumulator_ + kTolerance >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= kFixedStep;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0;
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    return steps;
}

void GameClock::setInFixedStep(bool value) {
    if (value == inFixedStep_) return;
    inFixedStep_ = value;
    if (value) {
        savedFrameTime_ = frameTime_;
        frameTime_ = kFixedStep;
    } else {
        frameTime_ = savedFrameTime_;
    }
}

}  // namespace cr
