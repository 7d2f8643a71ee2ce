#pragma once
// A sound clip: float samples in [-1, 1] at one sample rate, mono or interleaved stereo.
#include <cstddef>
#include <string>
#include <vector>

namespace cr {

struct SoundClip {
    std::string name;
    int sampleRate = 0;
    int channels = 1;            // 1 (mono) or 2 (interleaved left, right)
    std::vector<float> samples;  // frames() * channels values

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double lengthSeconds() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
};

// A clip, or why it could not be made.
struct ClipResult {
    SoundClip clip;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

}  // namespace cr
