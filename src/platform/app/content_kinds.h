#pragma once
// Tells the asset catalog which names exist for every asset kind, from the content folder. The app
// calls it at startup; tests and tools that load scenes call it too.
#include <filesystem>

namespace cr {

void registerContentKinds(const std::filesystem::path& contentFolder);

}  // namespace cr
