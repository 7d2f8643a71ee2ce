/*
 * Steps the registered clip players with the frame's time when the routines phase ends, and sets
 * this up for a world and for the asset catalog. Players add and remove themselves as they are
 * enabled and disabled; installAnimation() gathers those that were live before the system existed.
 */
#include "platform/anim/animation_system.h"

#include <algorithm>
#include <memory>

#include "platform/anim/clip_library.h"
#include "platform/anim/clip_player.h"
#include "platform/core/asset_ref.h"
#include "platform/core/world.h"

namespace cr {

void AnimationSystem::add(ClipPlayer& player) {
    const Ref<Component> ref(&player);
    // A second entry for the same player would advance it twice per frame.
    if (std::find(players_.begin(), players_.end(), ref) == players_.end()) players_.push_back(ref);
}

void AnimationSystem::remove(ClipPlayer& player) {
    const Ref<Component> ref(&player);
    players_.erase(std::remove(players_.begin(), players_.end(), ref), players_.end());
}

void AnimationSystem::phaseEnded(World& world, FramePhase phase) {
    if (phase != FramePhase::Routines) return;
    const auto seconds = static_cast<float>(world.clock().frameTime());
    std::erase_if(players_, [](const Ref<Component>& r) { return r.empty(); });
    // Index loop over a copy of the count: a pose never adds players, but stay safe if it did.
    const std::size_t count = players_.size();
    for (std::size_t i = 0; i < count && i < players_.size(); ++i) {
        // The static_cast holds because add() accepts nothing but ClipPlayers.
        auto* player = static_cast<ClipPlayer*>(players_[i].get());
        if (player && player->isLive()) player->step(seconds);
    }
}

void installAnimation(World& world) {
    if (world.system<AnimationSystem>()) return;
    AnimationSystem& system = world.addSystem(std::make_unique<AnimationSystem>());
    for (Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            auto* player = dynamic_cast<ClipPlayer*>(c.get());
            if (player && player->isLive()) system.add(*player);
        }
    }
}

void registerAnimationAssets(const std::filesystem::path& contentDir) {
    setAnimationContentDir(contentDir);
    // Both callbacks hold their own copy of contentDir, since the catalog keeps them after this
    // call returns. They go through clipSet(), so checking and decoding the same name parses its
    // file once.
    AssetCatalog::global().setChecker(AnimationAsset::kKind, [contentDir](std::string_view name) {
        return clipSet(contentDir, name).ok();
    });
    AssetCatalog::global().setDecoder(
        AnimationAsset::kKind,
        [contentDir](std::string_view name, std::string& file, std::string& error) {
            const std::filesystem::path path = clipSetPath(contentDir, name);
            // For the set "horse" this gives "anims/horse.json", with forward slashes on every
            // platform.
            file = path.lexically_relative(contentDir).generic_string();
            const ClipSetResult& set = clipSet(contentDir, name);
            error = dropPathPrefix(set.error, path.string());
            return set.ok();
        });
}

}  // namespace cr
