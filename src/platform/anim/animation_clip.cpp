/*
 * Evaluates keyframed clips at a given time. AnimationClip::sample first maps the running time
 * into the clip with clipTime, then reads each track's position and rotation lists at that one
 * time. Both list samplers find the neighbouring keys by binary search, which needs keys sorted by
 * time, and blend between them.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace cr {

namespace {

// The first key later than `time`; keys before it are at or before `time`.
template <class Key>
std::size_t upperKey(std::span<const Key> keys, float time) {
    const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
    return static_cast<std::size_t>(it - keys.begin());
}

// The fraction of the way from key a to key b at `time`.
float fraction(float a, float b, float time) {
    const float span = b - a;
    return span > 0.0f ? std::clamp((time - a) / span, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

float AnimationClip::clipTime(float time) const {
    // A non-finite time or a clip without a positive length reads as the start, which also keeps
    // fmod from dividing by zero.
    if (!std::isfinite(time) || !(length > 0.0f)) return 0.0f;
    if (wrap == WrapMode::Hold) return std::clamp(time, 0.0f, length);
    // fmod keeps the sign of its input: with length 2, time -0.5 gives -0.5, and adding the length
    // gives 1.5.
    float t = std::fmod(time, length);
    if (t < 0.0f) t += length;
    return t < length ? t : 0.0f;  // guards rounding of a tiny negative time up to length
}

void AnimationClip::sample(float time, std::vector<TrackPose>& out) const {
    const float t = clipTime(time);
    // Passing the same vector every frame lets it reuse its storage.
    out.resize(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimationTrack& track = tracks[i];
        TrackPose& pose = out[i];
        // The has flags tell the caller which parts to apply; without keys the value beside them
        // is only the identity.
        pose.hasPosition = !track.positions.empty();
        pose.position = samplePositions(track.positions, t);
        pose.hasRotation = !track.rotations.empty();
        pose.rotation = sampleRotations(track.rotations, t);
    }
}

std::vector<TrackPose> AnimationClip::sample(float time) const {
    std::vector<TrackPose> out;
    sample(time, out);
    return out;
}

int AnimationClip::findTrack(std::string_view target) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].target == target) return static_cast<int>(i);
    }
    return -1;
}

glm::vec3 samplePositions(std::span<const PositionKey> keys, float time) {
    if (keys.empty()) return glm::vec3(0.0f);
    // For key times 0, 1 and 2, time 1 gives next = 2: a key's own time starts the segment after
    // it, with fraction 0. The two returns below cover times outside the keys, so next - 1 and
    // next are both valid indexes.
    const std::size_t next = upperKey(keys, time);
    if (next == 0) return keys.front().value;
    if (next == keys.size()) return keys.back().value;
    const PositionKey& a = keys[next - 1];
    const PositionKey& b = keys[next];
    return glm::mix(a.value, b.value, fraction(a.time, b.time, time));
}

glm::quat sampleRotations(std::span<const RotationKey> keys, float time) {
    if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const std::size_t next = upperKey(keys, time);
    if (next == 0) return keys.front().value;
    if (next == keys.size()) return keys.back().value;
    const RotationKey& a = keys[next - 1];
    const RotationKey& b = keys[next];
    // glm::slerp turns the short way round and falls back to a linear blend for nearly equal keys.
    return glm::normalize(glm::slerp(a.value, b.value, fraction(a.time, b.time, time)));
}

glm::quat eulerDegreesToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
    // The rightmost factor acts on a vector first, so changing the order changes every pose with
    // turns on more than one axis.
    return qy * qx * qz;
}

}  // namespace cr
