#pragma once
// WAV files in and out. Loading accepts anything SDL2 reads (PCM 8/16/24/32-bit, float, a-law,
// mu-law, ADPCM) and converts it to float at the sample rate asked for, keeping mono as mono and
// folding more than two channels to stereo. Writing produces 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_clip.h"

namespace cr {

// Files above this size are refused before they are read.
inline constexpr std::size_t kMaxWavFileBytes = 64u * 1024u * 1024u;
// Decoded clips longer than this are refused.
inline constexpr double kMaxClipSeconds = 600.0;

// The clip takes its name from the file's stem ("sounds/knock.wav" -> "knock").
ClipResult loadWavFile(const std::string& path, int sampleRate);
// `label` names the data in error messages and becomes the clip's name.
ClipResult loadWavMemory(const void* data, std::size_t size, int sampleRate,
                         const std::string& label);

// The bytes of a 16-bit PCM WAV file holding `clip` (samples clamped to [-1, 1]). Empty for a
// clip without a valid rate or channel count.
std::vector<std::uint8_t> encodeWav(const SoundClip& clip);
// Writes encodeWav(clip) to `path`. Returns an empty string on success, else the reason.
std::string writeWavFile(const SoundClip& clip, const std::string& path);

}  // namespace cr
