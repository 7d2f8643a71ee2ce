#pragma once
// A ride's path at a fixed rate, and back: GhostPathRecorder turns the poses of frames (which
// fall at any time) into samples at exactly i / rate seconds of the ride's clock, each
// interpolated between the two frames around it; ghostPoseAt turns the samples back into a pose
// at any time, interpolated between the two samples around it.
#include <string>
#include <string_view>

#include "state/ghost_file.h"

namespace game {

struct GhostPose {
    glm::vec3 position{0.0f};
    float heading = 0.0f;  // degrees
    std::string_view clip;
};

// The clip a horse stands in; the name kept for a pose that names none.
inline constexpr const char* kRestingClip = "IdleA";

class GhostPathRecorder {
  public:
    explicit GhostPathRecorder(int sampleRate = kGhostSampleRate);

    // The pose at `seconds` of the ride's clock. Times that do not move forward add nothing;
    // the first pose given is the ride's start. Samples stop at kMaxGhostSamples.
    void observe(double seconds, const GhostPose& pose);

    // The samples so far and their clip names (level, horse, time and stamp are left unset).
    const GhostRecording& recording() const { return recording_; }

  private:
    std::uint8_t clipIndex(std::string_view clip);

    GhostRecording recording_;
    bool started_ = false;
    double firstSeconds_ = 0.0;  // sample 0's time
    double lastSeconds_ = 0.0;
    GhostPose last_;
    std::string lastClip_;
};

// The pose at `seconds` of the ride's clock: before the first sample the first, after the last
// the last. The clip is the nearer sample's. A recording without samples gives the zero pose.
GhostPose ghostPoseAt(const GhostRecording& recording, double seconds);

// The turn from heading `from` to heading `to` the short way round, in degrees (-180..180).
float headingDifference(float from, float to);

}  // namespace game
