/*
 * Maps an asset name to a file path and keeps the parsed result for each path until the program
 * ends, failures included, so a file that failed to load is not read again. Returned references
 * stay valid because entries are not erased or replaced.
 */
#include "platform/anim/clip_library.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/asset_ref.h"
#include "platform/core/content_folder.h"

namespace cr {

namespace {

std::optional<std::filesystem::path>& dirSlot() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::map<std::string, std::unique_ptr<ClipSetResult>, std::less<>>& cache() {
    static std::map<std::string, std::unique_ptr<ClipSetResult>, std::less<>> sets;
    return sets;
}

}  // namespace

std::filesystem::path animationContentDir() {
    return dirSlot() ? *dirSlot() : contentFolder();
}

void setAnimationContentDir(const std::filesystem::path& dir) {
    dirSlot() = dir;
}

const ClipSetResult& clipSet(std::string_view name) {
    return clipSet(animationContentDir(), name);
}

std::filesystem::path clipSetPath(const std::filesystem::path& contentDir, std::string_view name) {
    std::string file(name);
    // The size test comes first because file.size() - 5 would wrap round for a shorter name.
    // "horse" and "horse.json" both end up as horse.json and so share one cache entry.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    return contentDir / "anims" / file;
}

const ClipSetResult& clipSet(const std::filesystem::path& contentDir, std::string_view name) {
    const std::string path = clipSetPath(contentDir, name).string();
    auto& sets = cache();
    if (auto it = sets.find(path); it != sets.end()) return *it->second;
    auto result = std::make_unique<ClipSetResult>();
    // A refused name gets its error here without its file being opened.
    if (!isSafeAssetName(name)) {
        result->error = "\"" + std::string(name) + "\" is not a plain relative asset name";
    } else {
        *result = loadClipSetFile(path);
    }
    return *sets.emplace(path, std::move(result)).first->second;
}

}  // namespace cr
