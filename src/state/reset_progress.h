#pragma once
// "Reset progress": the rider's records start over. Only the first course stays unlocked, every
// best round is forgotten (the keys "Best.<level>.<horse>.Left" and ".Date") and every recorded
// ghost ride ("ghost-<level>-<horse>.bin" in the per-user folder) is deleted. The settings, the
// window's size and anything else stored stay as they are.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/preferences.h"

namespace game {

struct ResetReport {
    int keysErased = 0;
    int filesRemoved = 0;
};

// `folder` is the per-user folder (the preferences' own, Preferences::folder()); an empty or
// missing folder has no ghost files to remove. A file that cannot be removed is logged and
// skipped; the rest of the reset still happens.
ResetReport resetProgress(cr::Preferences& prefs, const std::filesystem::path& folder,
                          const std::function<void(const std::string&)>& log);

// A ghost ride's file name: "ghost-" ... ".bin".
bool isGhostFileName(const std::string& name);

}  // namespace game
