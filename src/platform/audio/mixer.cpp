/*
 * Sums the live voices into stereo blocks. play() appends a voice, mix() or advance() moves its
 * read position, and an ended or stopped voice leaves through retire(), which parks its clip in
 * retired_ so that mix() does not free memory on the audio thread. play(), stop() and stopAll()
 * empty that list under the same lock. The order of voices_ carries no meaning, as retire() fills
 * a gap with the last voice.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

#include "platform/audio/soft_clip.h"

namespace cr {

namespace {

float clampUnit(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

// limiter_ is built from sampleRate_, which works because the class declares sampleRate_ first.
Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate), limiter_(sampleRate_) {
    // play() empties retired_ before adding a voice and retire() only moves a clip across, so both
    // lists together hold at most kMaxVoices entries and neither reallocates on the audio thread.
    voices_.reserve(kMaxVoices);
    retired_.reserve(kMaxVoices);
}

VoiceId Mixer::play(std::shared_ptr<const SoundClip> clip, float volume, bool loop,
                    SoundGroup group) {
    // Empty clips must stay out: a looping one would keep mix() spinning without progress and make
    // advance() divide by zero.
    if (!clip || clip->frames() == 0 || clip->sampleRate != sampleRate_) return kNoVoice;
    if (clip->channels != 1 && clip->channels != 2) return kNoVoice;
    std::lock_guard lock(mutex_);
    releaseRetired();
    if (voices_.size() >= kMaxVoices) return kNoVoice;
    // mix() indexes groupGains_ by group without a check, so an out-of-range value is replaced
    // here.
    if (static_cast<std::size_t>(group) >= kSoundGroupCount) group = SoundGroup::Effects;
    const VoiceId id = nextId_++;
    voices_.push_back(Voice{id, std::move(clip), 0, clampUnit(volume), loop, group});
    return id;
}

void Mixer::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id == id) {
            retire(i);
            break;
        }
    }
    releaseRetired();
}

void Mixer::setVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == id) v.volume = clampUnit(volume);
    }
}

bool Mixer::isPlaying(VoiceId id) const {
    if (id == kNoVoice) return false;
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopAll() {
    std::lock_guard lock(mutex_);
    while (!voices_.empty())
        retire(voices_.size() - 1);
    releaseRetired();
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = clampUnit(volume);
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::setGroupVolume(SoundGroup group, float volume) {
    const auto index = static_cast<std::size_t>(group);
    if (index >= kSoundGroupCount) return;
    std::lock_guard lock(mutex_);
    groupGains_[index] = clampUnit(volume);
}

float Mixer::groupVolume(SoundGroup group) const {
    const auto index = static_cast<std::size_t>(group);
    if (index >= kSoundGroupCount) return 0.0f;
    std::lock_guard lock(mutex_);
    return groupGains_[index];
}

void Mixer::mix(float* out, std::size_t frames) {
    if (out == nullptr || frames == 0) return;
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const SoundClip& clip = *v.clip;
        const float* src = clip.samples.data();
        const std::size_t length = clip.frames();
        const float gain = v.volume * groupGains_[static_cast<std::size_t>(v.group)];
        bool ended = false;
        std::size_t written = 0;
        while (written < frames) {
            // A run stops at the end of the block or of the clip, whichever is nearer. A looping
            // 300-frame clip at frame 250 fills a 512-frame block in runs of 50, 300 and 162.
            const std::size_t run = std::min(frames - written, length - v.frame);
            float* dst = out + 2 * written;
            if (clip.channels == 1) {
                const float* s = src + v.frame;
                for (std::size_t k = 0; k < run; ++k) {
                    const float value = s[k] * gain;
                    dst[2 * k] += value;
                    dst[2 * k + 1] += value;
                }
            } else {
                const float* s = src + 2 * v.frame;
                for (std::size_t k = 0; k < 2 * run; ++k)
                    dst[k] += s[k] * gain;
            }
            written += run;
            v.frame += run;
            if (v.frame >= length) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                // Wrapping at once keeps v.frame below the clip's length between calls, which the
                // subtractions here and in advance() rely on.
                v.frame = 0;
            }
        }
        if (ended) {
            retire(i);  // swaps the last voice into slot i: look at slot i again
        } else {
            ++i;
        }
    }
    // Master volume comes before the limiter, so a lower master also means less limiting.
    const float master = master_;
    for (std::size_t k = 0; k < 2 * frames; ++k)
        out[k] *= master;
    limiter_.process(out, 2 * frames, frames);
    // The limiter's ceiling lies above the soft clip's knee, so peaks still bend a little: 0.8
    // comes out near 0.785.
    for (std::size_t k = 0; k < 2 * frames; ++k)
        out[k] = softClip(out[k]);
}

void Mixer::advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const std::size_t length = v.clip->frames();
        const std::size_t left = length - v.frame;
        if (frames < left) {
            v.frame += frames;
            ++i;
        } else if (v.loop) {
            // Frames past the clip's end wrap around: at frame 90 of 100, advancing by 250 leaves
            // 240 after the end, which lands on frame 40.
            v.frame = (frames - left) % length;
            ++i;
        } else {
            retire(i);
        }
    }
}

void Mixer::retire(std::size_t index) {
    retired_.push_back(std::move(voices_[index].clip));
    // The test avoids moving the last voice onto itself.
    if (index + 1 != voices_.size()) voices_[index] = std::move(voices_.back());
    voices_.pop_back();
}

void Mixer::releaseRetired() {
    retired_.clear();
}

}  // namespace cr
