#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace cr {

namespace {

void SDLCALL pullMixer(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    mixer->mix(reinterpret_cast<float*>(stream), frames);
}

Uint16 bufferSize(int frames) {
    const auto clamped = static_cast<unsigned>(frames < 256 ? 256 : frames > 8192 ? 8192 : frames);
    return static_cast<Uint16>(std::bit_ceil(clamped));
}

}  // namespace

AudioDevice::AudioDevice(const AudioSettings& settings)
    : settings_(settings), mixer_(settings.sampleRate) {}

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::open() {
    if (isOpen()) return true;
    error_.clear();
    if (!settings_.output) return false;
    if (!subsystemUp_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = std::string("audio unavailable: ") + SDL_GetError();
            return false;
        }
        subsystemUp_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = mixer_.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = bufferSize(settings_.bufferFrames);
    want.callback = pullMixer;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the callback always
    // receives float stereo at the mixer's rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name != nullptr ? name : "";
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    return true;
}

void AudioDevice::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to return
        device_ = 0;
    }
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
    driver_.clear();
    pendingFrames_ = 0.0;
}

void AudioDevice::update(double realSeconds) {
    if (isOpen() || paused_ || !(realSeconds > 0.0) || !std::isfinite(realSeconds)) return;
    realSeconds = std::min(realSeconds, 60.0);  // a stalled frame; clips end after it anyway
    // Keep the fraction of a frame so that many short frames add up exactly.
    pendingFrames_ += realSeconds * mixer_.sampleRate();
    const double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    mixer_.advance(static_cast<std::size_t>(whole));
}

}  // namespace cr
