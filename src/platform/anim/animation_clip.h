#pragma once
// An animation clip: keyframed local positions and rotations of named child transforms.
//
// Each track names its target by a path relative to the animated object ("Body/Neck/Head"; ""
// is the object itself). Sampling gives one pose per track, in track order; a track without
// position keys (or rotation keys) leaves that part of the transform alone.
//
// Positions are interpolated linearly, rotations by shortest-path slerp. Before a track's first
// key it reads the first key, after its last key the last one. A looping clip wraps the clip
// time by its length; a once-then-hold clip clamps it to [0, length] and so holds its last pose.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cr {

enum class WrapMode { Loop, Hold };

struct PositionKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct RotationKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// Keys are sorted by time, each time later than the one before.
struct AnimationTrack {
    std::string target;
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
};

struct TrackPose {
    bool hasPosition = false;
    glm::vec3 position{0.0f};
    bool hasRotation = false;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds
    WrapMode wrap = WrapMode::Loop;
    std::vector<AnimationTrack> tracks;

    // The time inside the clip that `time` since the start maps to (wrapped or clamped).
    float clipTime(float time) const;
    // One pose per track at `time` since the start; `out` is resized to tracks.size().
    void sample(float time, std::vector<TrackPose>& out) const;
    std::vector<TrackPose> sample(float time) const;
    // The index of the track for `target`, or -1.
    int findTrack(std::string_view target) const;
};

// The value of a key list at `time` (time already inside the clip). An empty list gives the
// identity (zero offset, no turn).
glm::vec3 samplePositions(std::span<const PositionKey> keys, float time);
glm::quat sampleRotations(std::span<const RotationKey> keys, float time);

// Euler angles in degrees to a rotation: z applied first, then x, then y (q = qy * qx * qz), the
// same order as the transforms use.
glm::quat eulerDegreesToQuat(const glm::vec3& degrees);

}  // namespace cr
