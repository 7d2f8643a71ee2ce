/*
 * Builds an ordered list of candidate folders and takes the first with a `scenes` subfolder. An
 * explicit folder replaces the whole list, so a wrong --content fails instead of quietly falling
 * back to another copy.
 */
#include "platform/app/content_location.h"

#include <system_error>

namespace cr {

std::vector<std::filesystem::path> contentCandidates(
    const std::string& given, const std::filesystem::path& executableFolder) {
    if (!given.empty()) return {given};
    std::vector<std::filesystem::path> out;
    if (!executableFolder.empty()) {
        // lexically_normal folds the `..` as text, without touching the disk: /opt/bin gives
        // /opt/share/clearround.
        out.push_back((executableFolder / ".." / "share" / "clearround").lexically_normal());
        out.push_back(executableFolder / "content");
    }
    out.emplace_back("content");
    return out;
}

std::filesystem::path findContentFolder(const std::string& given,
                                        const std::filesystem::path& executableFolder,
                                        std::string& error) {
    const auto candidates = contentCandidates(given, executableFolder);
    std::string looked;
    for (const auto& folder : candidates) {
        // With an error_code, a candidate that cannot be examined is passed over and listed in the
        // message instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_directory(folder / "scenes", ec)) return folder;
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    error = "no content folder with scenes at " + looked + " (use --content DIR)";
    return {};
}

std::filesystem::path runningExecutableFolder() {
    std::error_code ec;
    // Linux's link to the running binary. If it cannot be read, the empty result leaves just
    // `content` to try.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

}  // namespace cr
