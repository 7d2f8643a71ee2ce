/*
 * Connects asset names to files under one content folder. Render, animation and sound kinds
 * register through their own functions; settings get a checker that just tests for the file and a
 * decoder that reads and parses it. Both lambdas hold their own copy of the folder path, so they
 * stay valid after registration returns.
 */
#include "platform/app/content_kinds.h"

#include <system_error>

#include "platform/adsdk/test_network_settings.h"
#include "platform/anim/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/asset_ref.h"
#include "platform/render/render_system.h"
#include "platform/scene/bounded_json.h"
#include "platform/storage/durable_file.h"

namespace cr {

namespace {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace

void registerContentKinds(const std::filesystem::path& content) {
    registerRenderAssets(content);
    registerAnimationAssets(content);
    registerSoundAssets(content);
    // Settings assets are JSON files under content/settings/.
    AssetCatalog::global().setChecker(SettingsAsset::kKind, [content](std::string_view name) {
        // The error_code overload makes a failed lookup count as a missing name instead of
        // throwing.
        std::error_code ec;
        return std::filesystem::is_regular_file(
            content / "settings" / (std::string(name) + ".json"), ec);
    });
    AssetCatalog::global().setDecoder(
        SettingsAsset::kKind,
        [content](std::string_view name, std::string& file, std::string& error) {
            const auto path = content / "settings" / (std::string(name) + ".json");
            // Set before any step that can fail, so the caller has the content-relative name, such
            // as settings/foo.json, on failure too.
            file = path.lexically_relative(content).generic_string();
            if (name == adsdk::kAdNetworkSettingsName) {
                adsdk::TestNetworkSettings settings;
                const bool ok = loadTestNetworkSettingsFile(path, settings, error);
                error = dropPathPrefix(std::move(error), path.string());
                return ok;
            }
            std::string text;
            if (!storage::readRegularFile(path, kMaxSettingsBytes, text, error)) return false;
            nlohmann::json document;
            JsonFailure failure;
            // The parsed document is dropped: the decoder just answers whether the text parses
            // within the default SceneLimits.
            if (parseBoundedJson(text, SceneLimits{}, document, failure)) return true;
            error = failure.message;
            return false;
        });
}

std::vector<AssetCatalog::Use> assetsTheEngineUses() {
    return {{FontAsset::kKind, "DejaVuSans"},
            {SettingsAsset::kKind, adsdk::kAdNetworkSettingsName}};
}

}  // namespace cr
