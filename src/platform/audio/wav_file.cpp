#include "platform/audio/wav_file.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/storage/durable_file.h"

namespace cr {

namespace {

struct WavBufferFree {
    void operator()(Uint8* p) const { SDL_FreeWAV(p); }
};
struct StreamFree {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

ClipResult failure(std::string message) {
    ClipResult r;
    r.error = std::move(message);
    return r;
}

// Runs `bytes` of audio through an SDL_AudioStream to float, followed by `silenceBytes` of float
// silence (only valid when the source is float).
bool convert(SDL_AudioFormat format, int channels, int rate, int outChannels, int outRate,
             const void* data, std::size_t bytes, std::size_t silenceBytes,
             std::vector<float>& out) {
    std::unique_ptr<SDL_AudioStream, StreamFree> stream(
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                           static_cast<Uint8>(outChannels), outRate));
    if (!stream) return false;
    if (SDL_AudioStreamPut(stream.get(), data, static_cast<int>(bytes)) != 0) return false;
    if (silenceBytes > 0) {
        const std::vector<float> silence(silenceBytes / sizeof(float), 0.0f);
        if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silenceBytes)) != 0) {
            return false;
        }
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0) return false;
    const int available = SDL_AudioStreamAvailable(stream.get());
    out.assign(static_cast<std::size_t>(available) / sizeof(float), 0.0f);
    const int got = SDL_AudioStreamGet(stream.get(), out.data(), available);
    if (got < 0) return false;
    out.resize(static_cast<std::size_t>(got) / sizeof(float));
    return true;
}

std::uint32_t littleEndian(const Uint8* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The samples of a plain 16-bit PCM file, found where they lie: RIFF/WAVE with a "fmt " chunk of
// format 1, 16-bit samples in one or two channels, and then a "data" chunk that fits in the
// file, as the game's clips are written. Anything else is left to SDL's reader.
bool findPlainPcm16(const Uint8* data, std::size_t size, SDL_AudioSpec& spec, const Uint8*& samples,
                    Uint32& bytes) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (std::size_t at = 12; size - at >= 8;) {
        const Uint8* chunk = data + at;
        const std::size_t length = littleEndian(chunk + 4, 4);
        const std::size_t body = at + 8;
        if (length > size - body) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            const Uint8* f = data + body;
            if (format || length < 16) return false;
            const std::uint32_t channels = littleEndian(f + 2, 2);
            const std::uint32_t rate = littleEndian(f + 4, 4);
            if (littleEndian(f, 2) != 1 || littleEndian(f + 14, 2) != 16 || channels < 1 ||
                channels > 2 || littleEndian(f + 12, 2) != channels * 2 || rate == 0 ||
                rate > 1000000)
                return false;
            spec.format = AUDIO_S16LSB;
            spec.channels = static_cast<Uint8>(channels);
            spec.freq = static_cast<int>(rate);
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return false;
            samples = data + body;
            bytes = static_cast<Uint32>(length);
            return true;
        }
        at = body + length + (length & 1);  // chunks are padded to an even size
    }
    return false;
}

// Decodes the WAV file held in `data` and converts it to float at `sampleRate`.
ClipResult decode(const void* data, std::size_t size, int sampleRate, const std::string& label) {
    if (sampleRate <= 0) return failure(label + ": invalid target sample rate");
    if (size > kMaxWavFileBytes) {
        return failure(label + ": file is larger than " + std::to_string(kMaxWavFileBytes) +
                       " bytes");
    }
    SDL_AudioSpec wav{};
    const Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    std::unique_ptr<Uint8, WavBufferFree> buffer;
    // A plain file is read in place: SDL's reader would copy its samples first, megabytes for
    // an ambience loop.
    if (!findPlainPcm16(static_cast<const Uint8*>(data), size, wav, raw, rawBytes)) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (rw == nullptr) return failure(label + ": cannot open: " + SDL_GetError());
        Uint8* read = nullptr;
        if (SDL_LoadWAV_RW(rw, 1, &wav, &read, &rawBytes) == nullptr) {
            return failure(label + ": not a readable WAV file: " + SDL_GetError());
        }
        buffer.reset(read);
        raw = read;
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    if (wav.channels == 0 || wav.freq <= 0 || frameBytes <= 0) {
        return failure(label + ": WAV header has no channels or no sample rate");
    }
    const std::size_t srcFrames = rawBytes / static_cast<Uint32>(frameBytes);
    if (srcFrames == 0) return failure(label + ": WAV file holds no samples");
    if (static_cast<double>(srcFrames) / wav.freq > kMaxClipSeconds) {
        return failure(label + ": clip is longer than " +
                       std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds");
    }

    const int channels = wav.channels == 1 ? 1 : 2;
    std::vector<float> converted;
    if (wav.format == AUDIO_S16SYS && wav.channels <= 2) {
        // 16-bit samples in one or two channels (every clip the game ships) become float as
        // SDL's converter makes them, s / 32768, in one pass: its stream copies a clip several
        // times over, which for an ambience loop of several seconds is most of its load.
        converted.resize(srcFrames * static_cast<std::size_t>(channels));
        const Uint8* in = raw;
        for (float& out : converted) {
            Sint16 sample = 0;
            std::memcpy(&sample, in, sizeof sample);
            in += sizeof sample;
            out = static_cast<float>(sample) * (1.0f / 32768.0f);
        }
    } else if (!convert(wav.format, wav.channels, wav.freq, channels, wav.freq, raw,
                        srcFrames * static_cast<std::size_t>(frameBytes), 0, converted)) {
        // Format and channels first, at the file's own rate: no resampler, nothing lost.
        return failure(label + ": cannot convert this WAV format: " + SDL_GetError());
    }
    if (wav.freq != sampleRate) {
        // SDL's resampler holds back its last few hundred frames even when flushed, so feed it
        // silence after the clip and cut the result to the clip's own duration.
        const std::vector<float> source = std::move(converted);
        const std::size_t padBytes = 4096 * sizeof(float) * static_cast<std::size_t>(channels);
        if (!convert(AUDIO_F32SYS, channels, wav.freq, channels, sampleRate, source.data(),
                     source.size() * sizeof(float), padBytes, converted)) {
            return failure(label + ": cannot resample: " + SDL_GetError());
        }
        const auto frames = static_cast<std::size_t>(
            std::llround(static_cast<double>(srcFrames) * sampleRate / wav.freq));
        converted.resize(std::min(converted.size(), frames * static_cast<std::size_t>(channels)));
    }
    ClipResult result;
    result.clip.sampleRate = sampleRate;
    result.clip.channels = channels;
    result.clip.samples = std::move(converted);
    result.clip.samples.resize(result.clip.frames() * static_cast<std::size_t>(channels));
    if (result.clip.samples.empty()) return failure(label + ": WAV file holds no samples");
    // Integer samples kept at their rate and channel count convert to [-1, 1) already; only a
    // float file, a downmix or the resampler can give values outside it.
    const bool inRange =
        !SDL_AUDIO_ISFLOAT(wav.format) && wav.channels <= 2 && wav.freq == sampleRate;
    if (!inRange) {
        for (float& s : result.clip.samples)
            s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    }
    return result;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

ClipResult loadWavFile(const std::string& path, int sampleRate) {
    std::string bytes, error;
    if (!storage::readRegularFile(path, kMaxWavFileBytes, bytes, error)) return failure(error);
    if (bytes.empty()) return failure(path + ": the file is empty");
    ClipResult r = decode(bytes.data(), bytes.size(), sampleRate, path);
    if (r.ok()) r.clip.name = std::filesystem::path(path).stem().string();
    return r;
}

ClipResult loadWavMemory(const void* data, std::size_t size, int sampleRate,
                         const std::string& label) {
    if (data == nullptr || size == 0) return failure(label + ": no data");
    if (size > kMaxWavFileBytes) {
        return failure(label + ": file is larger than " + std::to_string(kMaxWavFileBytes) +
                       " bytes");
    }
    ClipResult r = decode(data, size, sampleRate, label);
    if (r.ok()) r.clip.name = label;
    return r;
}

std::vector<std::uint8_t> encodeWav(const SoundClip& clip) {
    std::vector<std::uint8_t> out;
    if (clip.sampleRate <= 0 || (clip.channels != 1 && clip.channels != 2)) return out;
    const auto channels = static_cast<std::uint32_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    const std::size_t sampleCount = clip.frames() * channels;
    if (sampleCount > (0xFFFFFFFFu - 36u) / 2u) return out;  // beyond what a RIFF size holds
    const auto dataBytes = static_cast<std::uint32_t>(sampleCount * 2);
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);  // bytes per second
    put16(out, channels * 2);         // bytes per frame
    put16(out, 16);                   // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const float s =
            std::isfinite(clip.samples[i]) ? std::clamp(clip.samples[i], -1.0f, 1.0f) : 0.0f;
        const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

std::string writeWavFile(const SoundClip& clip, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodeWav(clip);
    if (bytes.empty()) return path + ": clip has no valid sample rate, channel count or size";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return path + ": cannot open for writing: " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return path + ": write failed";
    return {};
}

}  // namespace cr
