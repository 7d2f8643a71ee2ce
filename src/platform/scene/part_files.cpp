/*
 * Turns a part's name into a JSON file below the scenes folder and reads it within a byte limit,
 * through a callable that holds its own copy of the folder.
 */
#include "platform/scene/part_files.h"

#include "platform/scene/bounded_json.h"

namespace cr {

std::string folderPrefix(const std::filesystem::path& folder) {
    const std::string name = folder.filename().generic_string();
    return name.empty() ? "" : name + "/";
}

PartReader partsInFolder(const std::filesystem::path& scenesDir) {
    return [scenesDir, prefix = folderPrefix(scenesDir)](
               const std::string& name, std::size_t maxBytes, PartText& out, std::string& error) {
        // Set before the read, so `out` names the file even when reading it fails.
        out.file = prefix + name + ".json";
        return readBoundedFile(scenesDir / (name + ".json"), "the part", maxBytes, out.text, error);
    };
}

}  // namespace cr
