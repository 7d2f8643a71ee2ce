/*
 * Turns the build list's JSON into scene definitions and hands them to the caller's list as a
 * whole or not at all. The text is read and parsed within the limits first, and a failure there
 * ends the load at once. After that, errors are collected entry by entry, so one load reports them
 * together. Good entries wait in a local vector, which is moved into the list only if this call
 * added no error.
 */
#include "platform/scene/build_list.h"

#include <map>

#include "platform/core/asset_ref.h"
#include "platform/scene/bounded_json.h"
#include "platform/scene/part_files.h"
#include "platform/scene/scene_loader.h"

namespace cr {

bool loadBuildList(const std::filesystem::path& listFile, SceneList& out,
                   std::vector<SceneError>& errors, const SceneLimits& limits) {
    const std::filesystem::path scenesDir = listFile.parent_path();
    const std::string prefix = folderPrefix(scenesDir);
    const std::string file = prefix + listFile.filename().generic_string();
    // The caller's vector may already hold errors, so success is judged by growth from this size
    // and not by emptiness.
    const std::size_t firstError = errors.size();
    auto fail = [&](std::string pointer, std::string message) {
        errors.push_back({file, std::move(pointer), "", std::move(message)});
    };

    std::string text;
    std::string readError;
    if (!readBoundedFile(listFile, "the build list", limits.maxFileBytes, text, readError)) {
        fail("", readError);
        return false;
    }
    nlohmann::json doc;
    JsonFailure failure;
    if (!parseBoundedJson(text, limits, doc, failure)) {
        fail(failure.pointer, failure.message);
        return false;
    }
    // The order of the tests matters: `doc` is not const, so `doc["scenes"]` would insert a null
    // for a missing key.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        fail("/scenes", "the build list is {\"scenes\": [{\"name\", \"index\", \"file\"}, ...]}");
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "scenes") fail("/" + escapePointerPart(key), "unknown key \"" + key + "\"");
    }

    std::vector<SceneDef> defs;
    std::map<std::string, std::string> names;  // name -> JSON path of its first entry
    std::map<std::int64_t, std::string> indices;
    const auto& scenes = doc["scenes"];
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const auto& entry = scenes[i];
        const std::string at = "/scenes/" + std::to_string(i);
        if (!entry.is_object()) {
            fail(at, "a scene entry is {\"name\", \"index\", \"file\"}");
            continue;
        }
        // A failed check clears this flag instead of leaving the loop body, so an entry with a bad
        // name and a bad index gets both errors.
        bool ok = true;
        for (const auto& [key, value] : entry.items()) {
            if (key != "name" && key != "index" && key != "file") {
                fail(at + "/" + escapePointerPart(key), "unknown key \"" + key + "\"");
                ok = false;
            }
        }
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string() ||
            name->get_ref<const std::string&>().empty()) {
            fail(at + "/name", "\"name\" must be a non-empty string");
            ok = false;
        } else if (auto [it, added] = names.emplace(name->get<std::string>(), at); !added) {
            fail(at + "/name",
                 "duplicate scene name \"" + it->first + "\" (also at " + it->second + ")");
            ok = false;
        }
        auto index = entry.find("index");
        // The type is tested before the value is read. 3.0 is refused because it is a float, and
        // an unsigned number too large for int64 converts to a negative one and fails the lower
        // bound.
        if (index == entry.end() || !index->is_number_integer() || index->get<std::int64_t>() < 0 ||
            index->get<std::int64_t>() > 100000) {
            fail(at + "/index", "\"index\" must be an integer from 0 to 100000");
            ok = false;
        } else if (auto [it, added] = indices.emplace(index->get<std::int64_t>(), at); !added) {
            fail(at + "/index", "duplicate build index " + std::to_string(it->first) +
                                    " (also at " + it->second + ")");
            ok = false;
        }
        auto sceneFile = entry.find("file");
        if (sceneFile == entry.end() || !sceneFile->is_string()) {
            fail(at + "/file", "\"file\" must be a string");
            ok = false;
        } else if (!isSafeAssetName(sceneFile->get_ref<const std::string&>())) {
            fail(at + "/file", "\"" + sceneFile->get<std::string>() +
                                   "\" leaves the scenes folder (use a relative name without "
                                   "\"..\")");
            ok = false;
        }
        // The iterators are known to be valid, with the right types, only past this point.
        if (!ok) continue;
        const std::string relative = sceneFile->get<std::string>();
        // The cast to int cannot overflow, as the index is at most 100000.
        defs.push_back(sceneFromFile(
            name->get<std::string>(), static_cast<int>(index->get<std::int64_t>()),
            scenesDir / relative, prefix + relative, partsInFolder(scenesDir), limits));
    }
    if (scenes.empty()) fail("/scenes", "the build list names no scenes");
    if (errors.size() != firstError) return false;
    for (auto& def : defs)
        out.add(std::move(def));
    return true;
}

// Uses the default limits and appends to `errors`, keeping the text already there.
bool loadBuildList(const std::filesystem::path& listFile, SceneList& out, std::string& errors) {
    std::vector<SceneError> found;
    const bool ok = loadBuildList(listFile, out, found);
    errors += joinErrors(found);
    return ok;
}

}  // namespace cr
