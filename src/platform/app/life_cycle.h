#pragma once
// What the game does when the system takes it away and gives it back, as a phone's system does
// with every app (a call comes in, the player switches apps, the screen locks) and a desktop
// window does on losing focus or being minimised:
//
//   away       a ride in progress pauses exactly as its pause button does (the shown button
//              marked `escapeKey` is clicked), and sound stops. Progress is already on disk (every
//              preference write is durable at once), so nothing is lost if the system then ends
//              the process. Repeats (focus lost, then minimised, then backgrounded) act once.
//   back       sound goes on; the game stays paused until the player resumes it.
//   low memory every system lets go of what it can make again (World::releaseCaches).
//
// Trace: `life_cycle` {"change": "away" | "back" | "low_memory", "paused": whether a pause
// button took the click}.
#include "platform/core/world_system.h"
#include "platform/render/input_events.h"

namespace cr {

class World;

class LifeCycle final : public WorldSystem {
  public:
    explicit LifeCycle(World& world) : world_(world) {}
    void handle(render::LifeCycleChange change);
    bool away() const { return away_; }

  private:
    World& world_;
    bool away_ = false;
};

LifeCycle& installLifeCycle(World& world);

}  // namespace cr
