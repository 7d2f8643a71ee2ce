#pragma once
// Tells the asset catalog which names exist for every asset kind, from the content folder. The app
// calls it at startup; tests and tools that load scenes call it too.
#include <filesystem>
#include <vector>

#include "platform/core/asset_ref.h"

namespace cr {

void registerContentKinds(const std::filesystem::path& contentFolder);

// Assets the engine reads whatever the scenes hold (the default font, the ad network's settings),
// for the content check to decode when they are there.
std::vector<AssetCatalog::Use> assetsTheEngineUses();

}  // namespace cr
