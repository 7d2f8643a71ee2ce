#pragma once
// The voice mixer. Game code starts and stops voices; the audio device's callback (or, with no
// output, AudioDevice::update) pulls mixed stereo frames from it.
//
// Every public function takes one short lock, so the game thread and the audio thread may call
// in at the same time. The audio thread never frees a clip: when a voice ends there, its clip is
// parked and released by the next game-thread call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/bus_limiter.h"
#include "platform/audio/sound_clip.h"

namespace cr {

using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// Each voice belongs to one group, and each group has a gain of its own (the player's volume
// settings): the ride's effects, or the ambience (the environment's background and the crowd's
// murmur, the loops under everything else).
enum class SoundGroup { Effects = 0, Ambience = 1 };
inline constexpr std::size_t kSoundGroupCount = 2;

class Mixer {
  public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr std::size_t kMaxVoices = 64;

    explicit Mixer(int sampleRate = kDefaultSampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // Starts a voice; volume is clamped to [0, 1]. Returns kNoVoice (and plays nothing) for a
    // missing or empty clip, a clip at another sample rate or with other than 1 or 2 channels,
    // or when kMaxVoices voices are already playing. Ids are never reused.
    VoiceId play(std::shared_ptr<const SoundClip> clip, float volume = 1.0f, bool loop = false,
                 SoundGroup group = SoundGroup::Effects);
    // Unknown or finished ids are ignored.
    void stop(VoiceId id);
    void setVolume(VoiceId id, float volume);
    bool isPlaying(VoiceId id) const;
    void stopAll();
    std::size_t voiceCount() const;

    // Scales the whole mix before the limiter; clamped to [0, 1].
    void setMasterVolume(float volume);
    float masterVolume() const;
    // Scales every voice of `group`, playing or started later, from the next mixed block on;
    // clamped to [0, 1]. Both groups start at 1.
    void setGroupVolume(SoundGroup group, float volume);
    float groupVolume(SoundGroup group) const;

    // Writes `frames` interleaved stereo frames (2 * frames floats) to `out`: the sum of all
    // voices, held under the limiter's ceiling (BusLimiter) and soft clipped into [-1, 1]. Advances
    // every voice; a non-looping voice ends as soon as its last frame has been mixed.
    void mix(float* out, std::size_t frames);
    // Advances every voice by `frames` without producing sound (used when there is no output).
    void advance(std::size_t frames);

  private:
    struct Voice {
        VoiceId id = kNoVoice;
        std::shared_ptr<const SoundClip> clip;
        std::size_t frame = 0;
        float volume = 1.0f;
        bool loop = false;
        SoundGroup group = SoundGroup::Effects;
    };

    // Both run under the lock.
    void retire(std::size_t index);
    void releaseRetired();

    const int sampleRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;                              // capacity kMaxVoices
    std::vector<std::shared_ptr<const SoundClip>> retired_;  // capacity kMaxVoices
    VoiceId nextId_ = 1;
    float master_ = 1.0f;
    float groupGains_[kSoundGroupCount] = {1.0f, 1.0f};
    BusLimiter limiter_;  // the audio thread's, under the lock
};

}  // namespace cr
