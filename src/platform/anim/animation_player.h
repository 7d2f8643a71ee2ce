#pragma once
// Plays one named clip at a time; a clip that replaces another blends in from the other's pose
// over a short cross-fade.
//
// play() of the clip that is already playing keeps it running (it does not restart); any other
// known clip starts from its beginning. A once-then-hold clip stays the current, playing clip
// after its end, holding its last pose, until another clip is played or stop() is called;
// reachedEnd() tells when it got there. An unknown name plays nothing and leaves the current
// clip as it was.
//
// During a cross-fade the clip that was replaced runs on beneath the new one, and the pose is the
// blend of the two, moving to the new clip's pose over fadeSeconds (eased at both ends). Only
// the new clip's tracks are posed; a track the old clip lacks shows the new clip alone. The
// clip's own time (time(), reachedEnd()) starts at the play as without a fade, so a clip's
// length keeps meaning what it did.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"

namespace cr {

class AnimationPlayer {
  public:
    // Adds a clip, replacing one of the same name. A replaced current clip keeps playing in its
    // new form, its time clamped or wrapped into the new length.
    void addClip(AnimationClip clip);
    void addClips(std::vector<AnimationClip> clips);
    bool hasClip(std::string_view name) const;
    std::size_t clipCount() const { return clips_.size(); }
    // The clip's length in seconds; 0 for an unknown name.
    float clipLength(std::string_view name) const;

    // Returns true when this started a clip: false for an unknown name and for the clip that is
    // already playing.
    bool play(std::string_view name);
    void stop();
    // The length of the cross-fade from the clip that was playing to a newly started one; 0
    // switches at once. Negative and non-finite values count as 0.
    void setFadeSeconds(float seconds);
    float fadeSeconds() const { return fadeSeconds_; }
    // True while a replaced clip is still being faded out.
    bool fading() const { return previous_ != nullptr; }
    // Moves the current clip on by `seconds`; negative or non-finite steps are ignored.
    void advance(float seconds);

    bool isPlaying() const { return current_ != nullptr; }
    // The current clip's name; empty when nothing plays.
    const std::string& currentClip() const;
    // Time inside the current clip: wrapped for a loop, clamped to its length for a hold clip.
    float time() const { return time_; }
    // True once a hold clip has played to its end.
    bool reachedEnd() const;

    // The current clip's pose, one entry per track of that clip; empty when nothing plays.
    void sample(std::vector<TrackPose>& out) const;
    // The clip being played, for matching poses to track targets; nullptr when nothing plays.
    const AnimationClip* current() const { return current_; }

  private:
    std::map<std::string, AnimationClip, std::less<>> clips_;
    const AnimationClip* current_ = nullptr;  // points into clips_, whose nodes never move
    float time_ = 0.0f;
    float fadeSeconds_ = 0.0f;
    // The clip being faded out, its time and how far the fade has come.
    const AnimationClip* previous_ = nullptr;
    float previousTime_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    // For each track of the current clip, the same target's track in previous_ or -1.
    std::vector<int> previousTrack_;
    mutable std::vector<TrackPose> previousPose_;
};

}  // namespace cr
