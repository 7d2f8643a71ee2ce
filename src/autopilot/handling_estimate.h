#pragma once
// How the horse answers the stick, learnt from what it did, as a rider gets the feel of a horse:
// after each frame, the distance it covered and the angle it turned under the stick it was given.
// Frames that tell nothing (no time, a stick near the centre) or that were disturbed (the horse
// ran into something) are left out.
#include "autopilot/plain_line.h"

namespace autopilot {

class HandlingEstimate {
  public:
    const Handling& handling() const { return handling_; }

    // The horse went from `before` to `after` in `seconds` of game time under `stick`.
    void observe(const Pose& before, const Pose& after, StickCommand stick, float seconds);

  private:
    Handling handling_;
};

}  // namespace autopilot
