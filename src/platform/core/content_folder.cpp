/*
 * Holds the one content folder of the process and reads files below it, with the size limit passed
 * on to the storage reader.
 */
#include "platform/core/content_folder.h"

#include <system_error>

#include "platform/core/asset_ref.h"
#include "platform/storage/durable_file.h"

namespace cr {

namespace {
std::filesystem::path& folderSlot() {
    static std::filesystem::path folder = "content";
    return folder;
}
}  // namespace

void setContentFolder(const std::filesystem::path& folder) {
    folderSlot() = folder;
}
const std::filesystem::path& contentFolder() {
    return folderSlot();
}

bool readContentFile(std::string_view relative, std::string& out, std::string& error,
                     std::size_t maxBytes) {
    // Must come before the join: an absolute right-hand path would replace the folder, and ".."
    // parts could climb out of it.
    if (!isSafeAssetName(relative)) {
        error = "\"" + std::string(relative) +
                "\" is not a plain relative name inside the content folder";
        return false;
    }
    const std::filesystem::path path =
        contentFolder() / std::filesystem::path(std::string(relative));
    return storage::readRegularFile(path, maxBytes, out, error);
}

}  // namespace cr
