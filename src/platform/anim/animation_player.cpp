#include "platform/anim/animation_player.h"

#include <cmath>

namespace cr {

void AnimationPlayer::addClip(AnimationClip clip) {
    std::string name = clip.name;
    clips_.insert_or_assign(std::move(name), std::move(clip));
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
    current_ = &it->second;
    time_ = 0.0f;
    return true;
}

void AnimationPlayer::stop() {
    current_ = nullptr;
    time_ = 0.0f;
}

void AnimationPlayer::advance(float seconds) {
    if (current_ == nullptr || !(seconds > 0.0f) || !std::isfinite(seconds)) return;
    // Kept inside the clip so that a long-running loop does not lose float precision.
    time_ = current_->clipTime(time_ + seconds);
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
}

}  // namespace cr
