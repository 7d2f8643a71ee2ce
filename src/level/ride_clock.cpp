/*
 * Turns MainScript's remaining time into elapsed time by subtracting it from the allowance in the
 * level table.
 */
#include "level/ride_clock.h"

#include "level/game_manager.h"
#include "level/level_table.h"
#include "level/main_script.h"
#include "state/static_variables.h"

namespace game {

std::optional<double> RideClock::seconds(cr::World& world) {
    const int level = StaticVariables::levelId;
    if (!isPlayableLevel(level)) return std::nullopt;
    // Looked up when the reference is empty and then kept. timeLeft() does no lookup of its own,
    // so it returns 0 until seconds() has found the script.
    if (!clock_) {
        GameManager* manager = GameManager::Instance(world);
        clock_ = manager ? manager->_mainscriptObject : cr::Ref<MainScript>();
    }
    const MainScript* script = clock_.get();
    if (!script) return std::nullopt;
    // The allowance the level's row gave the countdown when the scene began.
    const float allowance = kLevelTable[static_cast<std::size_t>(level - 1)].timeTarget;
    // On level 1, with an allowance of 85, a countdown at 80 gives 5 seconds.
    return static_cast<double>(allowance) - static_cast<double>(script->TargetTime);
}

float RideClock::timeLeft() const {
    const MainScript* script = clock_.get();
    return script ? script->TargetTime : 0.0f;
}

}  // namespace game
