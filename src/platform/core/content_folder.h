#pragma once
// The content folder (scenes, models, clips, sounds, skies, settings) and safe reads from it.
#include <filesystem>
#include <string>
#include <string_view>

namespace cr {

void setContentFolder(const std::filesystem::path& folder);
const std::filesystem::path& contentFolder();
// Reads `relative` (a safe asset name such as "settings/ads.json") from the content folder. False
// with a reason for an unsafe name, a missing file or one larger than `maxBytes`.
bool readContentFile(std::string_view relative, std::string& out, std::string& error,
                     std::size_t maxBytes = 8u << 20);

}  // namespace cr
