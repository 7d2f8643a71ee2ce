#pragma once
// Records the ridden horse's path ("GhostRecorder"): its position, heading and clip at a fixed
// rate of the ride's clock, from the start to the finish. When the round ends clear with more
// time left than the stored ghost of this level, horse and course, the ride becomes the new
// ghost (ghost_store.h). It only reads the ride; it moves nothing and counts nothing.
#include <cstdint>

#include "level/player_manager.h"
#include "level/ride_clock.h"
#include "platform/core/entity.h"
#include "state/ghost_path.h"

namespace game {

class GhostRecorder : public cr::Component {
  public:
    // True once this ride was kept as the new ghost.
    bool kept() const { return _kept; }
    const GhostRecording& recording() const { return _path.recording(); }

  protected:
    void onBegin() override;
    void onLateFrame() override;

  private:
    void keepIfBetter();

    cr::Ref<cr::Entity> _rider;
    cr::Ref<PlayerManager> _judge;  // on the rider: says when the round has ended clear
    RideClock _clock;
    GhostPathRecorder _path;
    std::uint64_t _courseStamp = 0;
    bool _done = true;
    bool _kept = false;
};

}  // namespace game
