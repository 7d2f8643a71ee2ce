/*
 * Runs one clip at a time out of a map of named clips and, when a fade length is set, blends the
 * clip it replaced underneath it. play() sets up the current clip and the fade, advance() moves
 * both clocks, and sample() reads them without changing playback. previous_ is null outside a
 * fade, and while it is set fadeSeconds_ is above zero, which sample() relies on when it divides
 * by it.
 */
#include "platform/anim/animation_player.h"

#include <algorithm>
#include <cmath>

namespace cr {

void AnimationPlayer::addClip(AnimationClip clip) {
    // The name is copied out first because the clip itself is moved in the next statement.
    // Assigning to an existing entry reuses its node, so current_ stays valid when its own clip is
    // replaced.
    std::string name = clip.name;
    clips_.insert_or_assign(std::move(name), std::move(clip));
    previous_ = nullptr;  // its track map may no longer fit
    if (current_ != nullptr) time_ = current_->clipTime(time_);
}

void AnimationPlayer::addClips(std::vector<AnimationClip> clips) {
    for (AnimationClip& clip : clips)
        addClip(std::move(clip));
}

bool AnimationPlayer::hasClip(std::string_view name) const {
    return clips_.contains(name);
}

float AnimationPlayer::clipLength(std::string_view name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? 0.0f : it->second.length;
}

bool AnimationPlayer::play(std::string_view name) {
    const auto it = clips_.find(name);
    if (it == clips_.end()) return false;
    if (current_ == &it->second) return false;  // already playing: keep it running
    previous_ = nullptr;
    if (current_ != nullptr && fadeSeconds_ > 0.0f) {
        // A fade replaced mid-way starts from the clip that was showing most, the current one.
        previous_ = current_;
        previousTime_ = time_;
        fadeElapsed_ = 0.0f;
        previousTrack_.clear();
        // Tracks are paired by target once, here, so that sample() needs no search: if the new
        // clip's track 0 has the same target as the old clip's track 2, entry 0 holds 2.
        for (const AnimationTrack& track : it->second.tracks)
            previousTrack_.push_back(previous_->findTrack(track.target));
    }
    current_ = &it->second;
    time_ = 0.0f;
    return true;
}

void AnimationPlayer::stop() {
    current_ = nullptr;
    previous_ = nullptr;
    time_ = 0.0f;
}

void AnimationPlayer::setFadeSeconds(float seconds) {
    fadeSeconds_ = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    if (fadeSeconds_ == 0.0f) previous_ = nullptr;
}

void AnimationPlayer::advance(float seconds) {
    // The test is written as !(seconds > 0) so that NaN is refused too.
    if (current_ == nullptr || !(seconds > 0.0f) || !std::isfinite(seconds)) return;
    // Kept inside the clip so that a long-running loop does not lose float precision.
    time_ = current_->clipTime(time_ + seconds);
    if (previous_ != nullptr) {
        previousTime_ = previous_->clipTime(previousTime_ + seconds);
        fadeElapsed_ += seconds;
        if (fadeElapsed_ >= fadeSeconds_) previous_ = nullptr;
    }
}

const std::string& AnimationPlayer::currentClip() const {
    static const std::string kNone;
    return current_ != nullptr ? current_->name : kNone;
}

bool AnimationPlayer::reachedEnd() const {
    return current_ != nullptr && current_->wrap == WrapMode::Hold && time_ >= current_->length;
}

void AnimationPlayer::sample(std::vector<TrackPose>& out) const {
    if (current_ == nullptr) {
        out.clear();
        return;
    }
    current_->sample(time_, out);
    if (previous_ == nullptr) return;
    const float t = std::clamp(fadeElapsed_ / fadeSeconds_, 0.0f, 1.0f);
    // Smoothstep easing: a quarter of the way through the fade, t = 0.25 gives w = 0.0625 * 2.5 =
    // 0.156, so the old pose still dominates.
    const float w = t * t * (3.0f - 2.0f * t);
    previous_->sample(previousTime_, previousPose_);
    for (std::size_t i = 0; i < out.size() && i < previousTrack_.size(); ++i) {
        if (previousTrack_[i] < 0) continue;
        const TrackPose& from = previousPose_[std::size_t(previousTrack_[i])];
        TrackPose& to = out[i];
        if (to.hasPosition && from.hasPosition)
            to.position = glm::mix(from.position, to.position, w);
        if (to.hasRotation && from.hasRotation)
            to.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, w));
    }
}

}  // namespace cr
