#include "state/reset_progress.h"

#include <system_error>
#include <vector>

#include "state/static_variables.h"

namespace game {

namespace fs = std::filesystem;

bool isGhostFileName(const std::string& name) {
    const std::string prefix = "ghost-";
    const std::string suffix = ".bin";
    return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

ResetReport resetProgress(cr::Preferences& prefs, const fs::path& folder,
                          const std::function<void(const std::string&)>& log) {
    ResetReport report;
    // The unlock and the best rounds go back in one save, so a crash cannot leave best rounds
    // standing for levels that are locked again.
    prefs.change({{StaticVariables::LevelsPrefs, 1}}, [&report](std::string_view key) {
        if (!key.starts_with("Best.")) return false;
        ++report.keysErased;
        return true;
    });

    if (folder.empty()) return report;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return report;
    // Names first, removal after: the folder is not changed under a running listing.
    std::vector<fs::path> ghosts;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isGhostFileName(it->path().filename().string()))
            ghosts.push_back(it->path());
    }
    if (ec && log) log("reset: cannot list " + folder.string() + " (" + ec.message() + ")");
    for (const fs::path& ghost : ghosts) {
        std::error_code removeError;
        if (fs::remove(ghost, removeError)) {
            ++report.filesRemoved;
        } else if (removeError && log) {
            log("reset: cannot remove " + ghost.string() + " (" + removeError.message() + ")");
        }
    }
    return report;
}

}  // namespace game
