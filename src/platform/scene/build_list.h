#pragma once
// The build list file, content/scenes/build_list.json:
//
//   {"scenes": [{"name": "Arena", "index": 0, "file": "arena.json"}, ...]}
//
// Each file is relative to the list's own folder and may not leave it. Loading the list only checks
// the list itself; each scene file is read and checked when that scene is loaded.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/scene_list.h"
#include "platform/scene/scene_error.h"
#include "platform/scene/scene_limits.h"

namespace cr {

// Where the build list lives inside the content folder.
inline constexpr const char* kBuildListFile = "scenes/build_list.json";

// Adds every scene of the list file `listFile` to `out`. On any error (unreadable or bad JSON, a
// missing or mistyped key, a duplicate name or index, a file outside the list's folder) adds
// nothing, appends every error found and returns false. Messages name files by their folder and
// name, e.g. "scenes/build_list.json", "scenes/arena.json".
bool loadBuildList(const std::filesystem::path& listFile, SceneList& out,
                   std::vector<SceneError>& errors, const SceneLimits& limits = {});
// The same, with every error on its own line in `errors`.
bool loadBuildList(const std::filesystem::path& listFile, SceneList& out, std::string& errors);

}  // namespace cr
