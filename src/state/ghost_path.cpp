#include "state/ghost_path.h"

#include <cmath>

#include <glm/common.hpp>

namespace game {

namespace {

GhostSample between(const GhostPose& a, const GhostPose& b, float t, std::uint8_t clip) {
    return {glm::mix(a.position, b.position, t),
            a.heading + headingDifference(a.heading, b.heading) * t, clip};
}

}  // namespace

float headingDifference(float from, float to) {
    const float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) return d - 360.0f;
    if (d < -180.0f) return d + 360.0f;
    return d;
}

GhostPathRecorder::GhostPathRecorder(int sampleRate) {
    recording_.sampleRate = sampleRate;
}

std::uint8_t GhostPathRecorder::clipIndex(std::string_view clip) {
    const std::string_view name = clip.substr(0, kMaxGhostClipName);
    for (std::size_t i = 0; i < recording_.clips.size(); ++i) {
        if (recording_.clips[i] == name) return static_cast<std::uint8_t>(i);
    }
    // A clip beyond the table's room (or without a name) shows as the first one: the ghost's
    // legs may then be wrong for a moment, its path never. A horse has far fewer clips.
    if (!recording_.clips.empty() && (name.empty() || recording_.clips.size() >= kMaxGhostClips))
        return 0;
    // The table is never empty: a nameless first clip is kept as the resting clip.
    recording_.clips.emplace_back(name.empty() ? std::string_view(kRestingClip) : name);
    return static_cast<std::uint8_t>(recording_.clips.size() - 1);
}

void GhostPathRecorder::observe(double seconds, const GhostPose& pose) {
    if (!started_) {
        started_ = true;
        firstSeconds_ = seconds;
        recording_.samples.push_back({pose.position, pose.heading, clipIndex(pose.clip)});
    } else if (seconds > lastSeconds_) {
        const double step = 1.0 / recording_.sampleRate;
        while (recording_.samples.size() < kMaxGhostSamples) {
            const double due =
                firstSeconds_ + static_cast<double>(recording_.samples.size()) * step;
            if (due > seconds) break;
            const float t = static_cast<float>((due - lastSeconds_) / (seconds - lastSeconds_));
            // The clip of whichever frame lies nearer the sample's time.
            const std::uint8_t clip = clipIndex(t < 0.5f ? std::string_view(lastClip_) : pose.clip);
            recording_.samples.push_back(between(last_, pose, t, clip));
        }
    } else {
        return;  // time stood still (the briefing, a pause): nothing new
    }
    lastSeconds_ = seconds;
    last_ = {pose.position, pose.heading, {}};
    lastClip_ = pose.clip;
}

GhostPose ghostPoseAt(const GhostRecording& recording, double seconds) {
    const auto& samples = recording.samples;
    if (samples.empty()) return {};
    auto clipOf = [&](const GhostSample& s) {
        return s.clip < recording.clips.size() ? std::string_view(recording.clips[s.clip])
                                               : std::string_view();
    };
    const double at = seconds * recording.sampleRate;
    if (!(at > 0.0))
        return {samples.front().position, samples.front().heading, clipOf(samples.front())};
    const std::size_t i = static_cast<std::size_t>(std::floor(at));
    if (i + 1 >= samples.size())
        return {samples.back().position, samples.back().heading, clipOf(samples.back())};
    const float t = static_cast<float>(at - static_cast<double>(i));
    const GhostSample& a = samples[i];
    const GhostSample& b = samples[i + 1];
    const GhostSample s = between({a.position, a.heading, {}}, {b.position, b.heading, {}}, t, 0);
    return {s.position, s.heading, clipOf(t < 0.5f ? a : b)};
}

}  // namespace game
