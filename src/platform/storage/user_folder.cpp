#include "platform/storage/user_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace cr {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (e.g. started by a service manager): ask the user database.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
        return user->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path defaultUserFolder() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::filesystem::path(data) / "clearround";
    }
    const std::filesystem::path home = homeFolder();
    if (home.empty()) return "clearround";  // last resort: next to where the game runs
    return home / ".local" / "share" / "clearround";
}

}  // namespace cr
