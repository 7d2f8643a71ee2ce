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
    if (median > budget_) {
        scale_ = std::max(scale_ - kStep, kMinRenderScale);
    } else if (median < budget_ * kRaiseBelow) {
        scale_ = std::min(scale_ + kStep, ceiling_);
    }
    return scale_;
}

}  // namespace cr::render
