#pragma once
// The plain line through a course: for each gate (a fence's poles, then the finish) the horse
// turns onto the gate's approach line with steady arcs, rides straight along it and through the
// gate. Pure geometry on the ground plane; it knows the horse only by how it answers the stick.
//
// The stick moves the horse in its own frame: forward at walkSpeed × v, sideways at walkSpeed × h,
// and turns it at turnRate × h degrees per second. A steady stick therefore carries it on a circle
// whose direction of travel leads its heading by atan(h / v): turning also sidesteps, which the
// arcs here account for.
#include <glm/vec2.hpp>

namespace autopilot {

// Ground-plane points are (x, z). A heading is in degrees, clockwise seen from above, 0 along +z.
struct Pose {
    glm::vec2 position{0.0f};
    float heading = 0.0f;
};

// A line to ride through: its centre and the unit direction in which it is crossed.
struct Gate {
    glm::vec2 centre{0.0f};
    glm::vec2 direction{0.0f, 1.0f};
};

// How the horse answers the stick (measured while riding: see handling_estimate.h).
struct Handling {
    float walkSpeed = 10.0f;  // units per second at full deflection
    float turnRate = 70.0f;   // degrees per second at full sideways deflection
};

struct StickCommand {
    float h = 0.0f;  // sideways, right positive
    float v = 0.0f;  // forward
};

// Never more than 90 % of the stick, forward or sideways.
inline constexpr float kRideForward = 0.9f;
inline constexpr float kTightestTurn = 0.9f;
// The straight run on the approach line before the poles. A plan keeps at least the shortest;
// each unit it falls short of the planned one costs it as much as half a second of riding, so a
// longer straight wins where it costs little time.
inline constexpr float kPlannedStraight = 10.0f;
inline constexpr float kShortestStraight = 4.5f;

// Along-track distance from the gate (negative before it) and the offset across it (right of the
// direction of travel positive).
float alongGate(const Gate& gate, glm::vec2 point);
float acrossGate(const Gate& gate, glm::vec2 point);
float headingOf(glm::vec2 direction);
// The turn from heading `from` to heading `to` the short way, in degrees from -180 to 180.
float turnBetween(float from, float to);

// Where a steady stick carries the horse while it turns by `turnDegrees` (the sign of h).
Pose arcEnd(const Pose& start, StickCommand stick, float turnDegrees, const Handling& handling);

// Rides the plain line one gate after the other. It remembers the turn onto the line it has begun,
// so that small errors on the way do not make it change its mind.
class PlainLine {
  public:
    // The stick for this moment of the way toward `gate`.
    StickCommand steer(const Pose& pose, const Gate& gate, const Handling& handling);
    // The gate was passed: plan afresh for the next.
    void nextGate() {
        turning_ = 0;
        firstTurn_ = 0;
    }

  private:
    int turning_ = 0;  // the side of the turn onto the line begun (+1 right, -1 left), or 0
    float turnStick_ = 0.0f;
    int firstTurn_ = 0;  // the side of the first turn of a way round begun, or 0
};

}  // namespace autopilot
