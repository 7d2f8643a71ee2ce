#pragma once
// The mix bus's level control, ahead of the soft clip: when a block of the summed voices would
// pass the ceiling, the whole block is turned down so its loudest sample sits on the ceiling, and
// the level comes back up smoothly over about a third of a second. Many sounds at once (a knock,
// the crowd, hoofbeats and a chime) then get quieter together instead of bending into the soft
// clip; a mix that stays under the ceiling passes unchanged.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace cr {

class BusLimiter {
  public:
    // A little past the soft clip's knee: what passes the knee is bent only gently.
    static constexpr float kCeiling = 0.8f;
    static constexpr float kReleaseSeconds = 0.3f;

    explicit BusLimiter(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

    // Scales `count` interleaved samples (`frames` frames) in place.
    void process(float* samples, std::size_t count, std::size_t frames) {
        float peak = 0.0f;
        for (std::size_t k = 0; k < count; ++k)
            peak = std::max(peak, std::fabs(samples[k]));
        const float released =
            1.0f - (1.0f - gain_) * std::exp(-static_cast<float>(frames) /
                                             (kReleaseSeconds * static_cast<float>(sampleRate_)));
        const float target = peak > kCeiling ? std::min(released, kCeiling / peak) : released;
        if (target == 1.0f && gain_ == 1.0f) return;
        // Down at once (the block's loudest sample must fit), up along a ramp through the block.
        const float from = target < gain_ ? target : gain_;
        const std::size_t channels = frames > 0 ? count / frames : 1;
        for (std::size_t f = 0; f < frames; ++f) {
            const float u = static_cast<float>(f + 1) / static_cast<float>(frames);
            const float g = from + (target - from) * u;
            for (std::size_t c = 0; c < channels; ++c)
                samples[f * channels + c] *= g;
        }
        gain_ = target;
    }

    float gain() const { return gain_; }

  private:
    int sampleRate_;
    float gain_ = 1.0f;
};

}  // namespace cr
