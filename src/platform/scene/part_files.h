#pragma once
// Where the part files that scene objects instance come from. A part is named like an asset,
// relative to the scenes folder and without ".json": "parts/fence_vertical" is
// content/scenes/parts/fence_vertical.json.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace cr {

struct PartText {
    std::string file;  // as messages name it, e.g. "scenes/parts/fence_vertical.json"
    std::string text;
};

// Fills `out` with the part's file name and text (at most `maxBytes`), or `error`. The name is
// already checked to be a safe relative name.
using PartReader = std::function<bool(const std::string& name, std::size_t maxBytes, PartText& out,
                                      std::string& error)>;

// Parts as files of `scenesDir`.
PartReader partsInFolder(const std::filesystem::path& scenesDir);

// How messages name the files of `folder`: "scenes/" for content/scenes.
std::string folderPrefix(const std::filesystem::path& folder);

}  // namespace cr
