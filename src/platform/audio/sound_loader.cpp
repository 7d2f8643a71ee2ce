/*
 * Finds a clip by name, trying a WAV file in the folder first and the synthesizer second.
 * exportSynthesizedClips() writes files under the same names that loadNamedClip() looks for, so
 * exported copies in that folder are then loaded instead of being synthesized.
 */
#include "platform/audio/sound_loader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/audio/sound_synth.h"
#include "platform/audio/wav_file.h"

namespace cr {

bool isPlainStem(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // Explicit ranges keep the test independent of the locale, and bytes outside ASCII fail it.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

ClipResult loadNamedClip(std::string_view name, const std::string& folder, int sampleRate) {
    if (!isPlainStem(name)) {
        ClipResult r;
        r.error = "'" + std::string(name) + "': not a valid sound name";
        return r;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / (std::string(name) + ".wav");
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_regular_file(file, ec)) {
        // A file that exists but fails to load returns its own error; the synthesizer is not
        // tried.
        return loadWavFile(file.string(), sampleRate);
    }
    if (canSynthesize(name)) return synthesizeClip(name, sampleRate);
    ClipResult r;
    r.error = std::string(name) + ": no file " + file.string() + " and no synthesized sound";
    return r;
}

std::string exportSynthesizedClips(const std::string& folder, int sampleRate) {
    for (std::string_view name : synthesizedClipNames()) {
        const ClipResult r = synthesizeClip(name, sampleRate);
        // The first failure ends the export, and files already written stay.
        if (!r.ok()) return r.error;
        const std::string path =
            (std::filesystem::path(folder) / (std::string(name) + ".wav")).string();
        std::string error = writeWavFile(r.clip, path);
        if (!error.empty()) return error;
    }
    return {};
}

}  // namespace cr
