#include "level/ride_clock.h"

#include "level/game_manager.h"
#include "level/main_script.h"

namespace game {

std::optional<double> RideClock::seconds(cr::World& world) {
    if (!clock_) {
        GameManager* manager = GameManager::Instance(world);
        MainScript* script = manager ? manager->_mainscriptObject.get() : nullptr;
        if (!script) return std::nullopt;
        clock_ = script;
        allowance_ = script->TargetTime;
    }
    const MainScript* script = clock_.get();
    if (!script) return std::nullopt;
    return static_cast<double>(allowance_) - static_cast<double>(script->TargetTime);
}

float RideClock::timeLeft() const {
    const MainScript* script = clock_.get();
    return script ? script->TargetTime : 0.0f;
}

}  // namespace game
