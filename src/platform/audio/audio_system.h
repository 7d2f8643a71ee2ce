#pragma once
// The world's sound: owns the output (the AudioDevice and its Mixer), turns sound asset names into
// clips on first use, and keeps the live SoundSources' voices in step with their settings.
//
// Sound assets are the synthesized names (see sound_synth.h)
// or WAV files content/sounds/NAME.wav; a WAV file of a synthesized name replaces that sound.
// Without an output device (headless runs, CI's dummy driver failing, no sound hardware) the
// mixer still advances by real time, so a one-shot clip ends after its length as it would aloud.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_clip.h"
#include "platform/core/ref.h"
#include "platform/core/world_system.h"

namespace cr {

class SoundSource;

class AudioSystem : public WorldSystem {
  public:
    // `openDevice` false never touches the sound hardware (headless runs).
    AudioSystem(World& world, bool openDevice);

    AudioDevice& device() { return device_; }
    Mixer& mixer() { return device_.mixer(); }

    // The clip for a sound asset, made on first use and kept. nullptr when it cannot be made; the
    // reason is logged once per name.
    std::shared_ptr<const SoundClip> clip(std::string_view name);

    // Starts `source`'s clip on a fresh voice, ending the one it had. False when nothing plays.
    bool start(SoundSource& source);
    void stop(SoundSource& source);
    bool playing(const SoundSource& source) const;

    // SoundSources join while they are enabled and active.
    void add(SoundSource& source);
    void remove(SoundSource& source);
    std::size_t sourceCount() const { return sources_.size(); }

    void frameStarted(World& world) override;
    // Forgets the clips no voice is playing; they are made again on their next use.
    std::size_t releaseCaches(World& world) override;

  private:
    World& world_;
    AudioDevice device_;
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> failed_;
    std::vector<Ref<SoundSource>> sources_;
};

AudioSystem& installAudio(World& world, bool openDevice);

// Registers the checker for the sound asset kind: a synthesized name, or a WAV file
// `contentDir`/sounds/NAME.wav. Names are plain file stems (letters, digits, '_', '-').
void registerSoundAssets(const std::filesystem::path& contentDir);

}  // namespace cr
