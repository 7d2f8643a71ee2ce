#pragma once
// The mixer's output stage: linear up to a knee, then a tanh curve that approaches but never
// passes full scale, so loud sums bend smoothly instead of wrapping or squaring off.
#include <cmath>

namespace cr {

inline constexpr float kSoftClipKnee = 0.6f;

inline float softClip(float x) {
    const float mag = std::fabs(x);
    if (!(mag > kSoftClipKnee)) return mag == mag ? x : 0.0f;  // NaN reads as silence
    const float room = 1.0f - kSoftClipKnee;
    const float bent = kSoftClipKnee + room * std::tanh((mag - kSoftClipKnee) / room);
    return x < 0.0f ? -bent : bent;
}

}  // namespace cr
