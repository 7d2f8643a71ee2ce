#pragma once
// Where the game's content folder is. The game never relies on where its sources were: it looks
//   1. at the folder given with --content, and only there when one is given;
//   2. beside its own executable as installed: <prefix>/bin/clearround reads
//   <prefix>/share/clearround;
//   3. beside its own executable in a build tree, where the build links `content` next to it;
//   4. at `content` in the working folder.
// The first folder that holds a `scenes` folder wins.
#include <filesystem>
#include <string>
#include <vector>

namespace cr {

// The folders to try, in order, for an executable in `executableFolder` (empty: unknown).
std::vector<std::filesystem::path> contentCandidates(const std::string& given,
                                                     const std::filesystem::path& executableFolder);

// The first candidate with scenes. Nothing found: empty, and `error` lists where it looked.
std::filesystem::path findContentFolder(const std::string& given,
                                        const std::filesystem::path& executableFolder,
                                        std::string& error);

// The folder of the running executable; empty when the system does not say.
std::filesystem::path runningExecutableFolder();

}  // namespace cr
