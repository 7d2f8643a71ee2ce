/*
 * Gathers frame times into windows of kWindowFrames and moves the scale by at most one step per
 * full window: the median first judges the last step down, then chooses the next move. Negative
 * and non-finite times are dropped.
 */
#include "platform/render/render_scale_governor.h"

#include <algorithm>
#include <cmath>

#include "platform/render/renderer.h"

namespace cr::render {

RenderScaleGovernor::RenderScaleGovernor(float ceiling, double budgetSeconds)
    : ceiling_(std::isfinite(ceiling) ? std::clamp(ceiling, kMinRenderScale, 1.0f) : 1.0f),
      budget_(budgetSeconds > 0.0 ? budgetSeconds : 1.0 / 30.0),
      scale_(ceiling_) {
    window_.reserve(kWindowFrames);
}

float RenderScaleGovernor::frameTook(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) return scale_;
    window_.push_back(seconds);
    if (int(window_.size()) < kWindowFrames) return scale_;
    std::nth_element(window_.begin(), window_.begin() + kWindowFrames / 2, window_.end());
    const double median = window_[kWindowFrames / 2];
    window_.clear();
    if (judgingStep_) {
        judgingStep_ = false;
        // A step asked for by a 40 ms median must bring the next one to 38 ms or less; at 39 ms it
        // is undone.
        if (median > stepMedian_ * kHelpedBelow) {
            scale_ = std::min(scale_ + kStep, ceiling_);
            holdAt_ = scale_;
            holdWindows_ = kHoldWindows;
            return scale_;
        }
    }
    // Counted down before use: a hold of 20 keeps its floor for 19 windows, and the twentieth may
    // go lower.
    if (holdWindows_ > 0) --holdWindows_;
    const float lowest = holdWindows_ > 0 ? holdAt_ : kMinRenderScale;
    const float lower = std::max(scale_ - kStep, lowest);
    if (median > budget_ && lower < scale_ - 1e-4f) {
        judgingStep_ = true;
        stepMedian_ = median;
        scale_ = lower;
    } else if (median < budget_ * kRaiseBelow) {
        scale_ = std::min(scale_ + kStep, ceiling_);
    }
    return scale_;
}

}  // namespace cr::render
