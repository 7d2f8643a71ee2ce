#include "level/crowd_sounds.h"

#include "level/game_manager.h"
#include "level/player_manager.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace game {

namespace {
const cr::ComponentDeclaration<CrowdSounds> kDeclaration("CrowdSounds", [](auto& d) {
    d.field("Sigh", &CrowdSounds::Sigh);
    d.field("Applause", &CrowdSounds::Applause);
    d.field("Chime", &CrowdSounds::Chime);
    d.expect("sits beside the PlayerManager whose round it answers",
             [](const CrowdSounds& c) { return c.entity().component<PlayerManager>() != nullptr; });
});

}  // namespace

void CrowdSounds::onFrame() {
    const GameManager* manager = GameManager::Instance(world());
    if (manager == nullptr) return;
    // 1. A sigh for each new fault (faults that came in the same frame sound as one).
    if (manager->FaultCounter > faultsHeard_) cr::playIfSet(Sigh);
    faultsHeard_ = manager->FaultCounter;
    // 2. Applause and the chime, once, when the round has ended clear.
    const PlayerManager* judge = entity().component<PlayerManager>();
    if (!cheered_ && judge != nullptr && judge->roundEndedClear()) {
        cheered_ = true;
        cr::playIfSet(Applause);
        cr::playIfSet(Chime);
    }
}

}  // namespace game
