#pragma once
// Scene files: reading, checking and building. A scene file is JSON data (see
// docs/scene-format.md); `prepare...` reads and checks all of it - structure, component types,
// fields, references, bindings, assets, limits, and every part file it instances - and only then
// returns a builder, so a broken scene is refused with every error it holds before anything of
// it is created.
//
// The builder is run by World's scene load (while the world is building, so the new objects
// wake together once the scene is complete). It creates the whole object tree with its
// components first and fills the fields second, so references may name objects that come later
// in the file. The children of an object marked "buildOnActivation" that is not shown at load
// are left for its first activation, with their part of the checked plan; those of such an
// object that says so before its children are kept as text until then (SceneReading).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_list.h"
#include "platform/scene/part_files.h"
#include "platform/scene/scene_error.h"
#include "platform/scene/scene_limits.h"
#include "platform/scene/scene_reader.h"

namespace cr {

// Checks scene text. `file` names it in the messages; `parts` finds the part files it instances
// (without it, an instance is an error). Returns an empty builder and appends to `errors` when
// anything is wrong.
SceneBuilder prepareSceneText(std::string_view text, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits = {},
                              const PartReader& parts = {},
                              SceneReading reading = SceneReading::WaitingAsText);

// Reads `path` (refusing a file beyond the size limit) and checks it.
SceneBuilder prepareSceneFile(const std::filesystem::path& path, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits = {},
                              const PartReader& parts = {},
                              SceneReading reading = SceneReading::WaitingAsText);

// A build-list entry that reads `path` (and its parts) each time the scene is prepared, so a
// file edited or broken on disk is caught when the scene is loaded.
SceneDef sceneFromFile(std::string name, int buildIndex, std::filesystem::path path,
                       std::string file, PartReader parts = {}, SceneLimits limits = {});

// A build-list entry for scene text held in memory (tests, tools); `file` names it in messages.
SceneDef sceneFromText(std::string name, int buildIndex, std::string text, std::string file,
                       PartReader parts = {}, SceneLimits limits = {});

}  // namespace cr
