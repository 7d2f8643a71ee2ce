#include "platform/app/content_kinds.h"

#include <system_error>

#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/asset_ref.h"
#include "platform/render/render_system.h"

namespace cr {

void registerContentKinds(const std::filesystem::path& content) {
    registerRenderAssets(content);
    registerAnimationAssets(content);
    registerSoundAssets(content);
    // Settings assets are JSON files under content/settings/.
    AssetCatalog::global().setChecker(SettingsAsset::kKind, [content](std::string_view name) {
        std::error_code ec;
        return std::filesystem::is_regular_file(
            content / "settings" / (std::string(name) + ".json"), ec);
    });
}

}  // namespace cr
