#include "platform/core/content_folder.h"

#include <fstream>
#include <system_error>

#include "platform/core/asset_ref.h"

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
    if (!isSafeAssetName(relative)) {
        error = "\"" + std::string(relative) +
                "\" is not a plain relative name inside the content folder";
        return false;
    }
    const std::filesystem::path path =
        contentFolder() / std::filesystem::path(std::string(relative));
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string() + ": " + ec.message();
        return false;
    }
    if (size > maxBytes) {
        error =
            path.string() + " is larger than the limit of " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.assign(static_cast<std::size_t>(size), '\0');
    if (!in.read(out.data(), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

}  // namespace cr
