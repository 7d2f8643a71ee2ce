#pragma once
// The sound output: SDL2's audio device pulling float stereo from a Mixer on SDL's audio thread.
//
// Without an output (no device, a failed open, or the game asked for none, as a headless run
// does) the mixer still runs: update() advances its voices by the real time that passed, so a
// one-shot clip still ends after its length and isPlaying() stays truthful.
#include <cstdint>
#include <string>

#include "platform/audio/mixer.h"

namespace cr {

struct AudioSettings {
    bool output = true;  // false: never touch the sound hardware
    int sampleRate = Mixer::kDefaultSampleRate;
    int bufferFrames = 1024;  // frames per callback; rounded to a power of two in [256, 8192]
};

class AudioDevice {
  public:
    explicit AudioDevice(const AudioSettings& settings = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the output named by the settings. Returns whether sound now goes to a device; when it
    // does not, error() says why (empty when output was switched off on purpose).
    bool open();
    void close();
    bool isOpen() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    // The SDL audio driver in use ("pulseaudio", "dummy", ...), empty when closed.
    const std::string& driver() const { return driver_; }

    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }

    // A paused output plays nothing and its voices stand still where they are, with a device or
    // without one; resuming goes on from there.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Call once per frame with the real (unscaled) seconds since the last call. While no device
    // is open this advances the mixer's voices; with a device it does nothing, as the device's
    // own thread drives the mixer.
    void update(double realSeconds);

  private:
    AudioSettings settings_;
    Mixer mixer_;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
    bool subsystemUp_ = false;
    double pendingFrames_ = 0.0;
    bool paused_ = false;
    std::string error_;
    std::string driver_;
};

}  // namespace cr
