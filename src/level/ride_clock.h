#pragma once
// The ride's own clock, which a recorded ride and its replay keep in step by: the seconds of the
// level's allowance used so far, read off MainScript's countdown. So it stands still exactly
// when the countdown does (during the briefing, while paused, once the ride has ended) and
// starts with it at the briefing's OK.
#include <optional>

#include "platform/core/ref.h"

namespace cr {
class World;
}

namespace game {

class MainScript;

class RideClock {
  public:
    // Seconds of the ride so far; nullopt while the scene has no clock or the level no row.
    std::optional<double> seconds(cr::World& world);
    // The countdown's value now (the clock's time left), 0 without a clock.
    float timeLeft() const;

  private:
    cr::Ref<MainScript> clock_;
};

}  // namespace game
