#pragma once
// A horse on open ground that answers the stick as the ridden animal does: each frame it moves by
// walkSpeed × (h sideways, v forward) in its heading from before the frame's turn, then turns by
// turnRate × h degrees a second.
#include <cmath>

#include "autopilot/plain_line.h"

namespace testing_horse {

inline void step(autopilot::Pose& pose, autopilot::StickCommand stick,
                 const autopilot::Handling& handling, float seconds) {
    const float r = pose.heading * 3.14159265f / 180.0f;
    const glm::vec2 forward{std::sin(r), std::cos(r)};
    const glm::vec2 right{std::cos(r), -std::sin(r)};
    pose.position += (right * stick.h + forward * stick.v) * handling.walkSpeed * seconds;
    pose.heading += handling.turnRate * stick.h * seconds;
}

}  // namespace testing_horse
