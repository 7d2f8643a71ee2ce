#pragma once
// Where the game keeps the player's stored preferences by default.
#include <filesystem>

namespace cr {

// $XDG_DATA_HOME/clearround when that is set to an absolute path, else
// ~/.local/share/clearround. The app's --data-dir option replaces this folder.
std::filesystem::path defaultUserFolder();

}  // namespace cr
