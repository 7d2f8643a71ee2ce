#pragma once
// Content-facing clip loading by name: a WAV file in the sounds folder wins, so a sound designer
// can replace any clip by dropping "<name>.wav" there; otherwise the clip is synthesized.
#include <string>
#include <string_view>

#include "platform/audio/sound_clip.h"

namespace cr {

// Looks for `folder`/`name`.wav first (a broken file there is an error, not a silent fallback),
// then for a synthesized clip of that name. Names must be plain file stems (letters, digits,
// '_' and '-').
ClipResult loadNamedClip(std::string_view name, const std::string& folder, int sampleRate);

// A sound name is a plain file stem: letters, digits, '_' and '-', at most 64 characters.
bool isPlainStem(std::string_view name);

// Writes every synthesized clip to `folder` as "<name>.wav" (16-bit PCM). Returns an empty string
// on success, else the first failure.
std::string exportSynthesizedClips(const std::string& folder, int sampleRate);

}  // namespace cr
