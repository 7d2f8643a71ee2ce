#pragma once
// Clip sets by asset name: content/anims/NAME.json (see docs/animation-format.md), read and
// checked the first time a name is asked for and then kept for the rest of the run, so every
// ClipPlayer of a kind shares one parse.
#include <filesystem>
#include <string_view>

#include "platform/anim/animation_json.h"

namespace cr {

// The folder clip sets are read from: the one given to registerAnimationAssets, or the content
// folder while none was given.
std::filesystem::path animationContentDir();
void setAnimationContentDir(const std::filesystem::path& dir);

// The clip set NAME (it may end in ".json"); a result with an error for an unsafe name or a
// missing or broken file.
const ClipSetResult& clipSet(std::string_view name);
// Same, from a given content folder.
const ClipSetResult& clipSet(const std::filesystem::path& contentDir, std::string_view name);
// The file of the clip set NAME: anims/NAME.json.
std::filesystem::path clipSetPath(const std::filesystem::path& contentDir, std::string_view name);

}  // namespace cr
