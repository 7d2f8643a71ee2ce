#include "autopilot/plain_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace autopilot {

namespace {

constexpr float kPi = 3.14159265358979f;
// The gentlest arc a plan may use, and how finely arcs are tried between it and the tightest.
constexpr float kGentlestTurn = 0.12f;
constexpr int kArcSamples = 48;
constexpr float kBeyondTightest = 1.05f;
// Turn-straight-turn plans try their first turn in steps of this many degrees.
constexpr float kFirstTurnStep = 2.0f;
// On the approach line the horse follows a point this far ahead of it on the line.
constexpr float kLookahead = 6.0f;
constexpr float kPursuitGain = 1.0f / 45.0f;  // stick per degree of bearing to that point
constexpr float kLargestCorrection = 0.35f;
// Close enough to the approach line to follow it rather than plan onto it.
constexpr float kOnLineHeading = 8.0f;
constexpr float kOnLineOffset = 2.5f;
// A landing counts as on the line within this offset.
constexpr float kLandingTolerance = 0.4f;
constexpr float kShortStraightCost = 0.5f;  // seconds per unit of straight short of the planned

float toRadians(float degrees) {
    return degrees * kPi / 180.0f;
}

glm::vec2 forwardOf(float heading) {
    const float r = toRadians(heading);
    return {std::sin(r), std::cos(r)};
}

glm::vec2 rightOf(glm::vec2 direction) {
    return {direction.y, -direction.x};
}

// The turn from `from` to `to` made turning right (sign +1) or left (-1), in degrees.
float turnToward(float from, float to, int sign) {
    const float right = std::fmod(std::fmod(to - from, 360.0f) + 360.0f, 360.0f);
    return sign > 0 ? right : right - 360.0f;
}

float straightSpeed(const Handling& handling) {
    return handling.walkSpeed * kRideForward;
}

struct Plan {
    float seconds = std::numeric_limits<float>::infinity();
    StickCommand now;
    bool found() const { return std::isfinite(seconds); }
};

// Seconds from a landing on the approach line to the gate, with the cost of a short straight;
// infinity for a landing off the line or too close to the gate.
float secondsFromLanding(const Gate& gate, glm::vec2 landing, const Handling& handling) {
    const float straight = -alongGate(gate, landing);
    if (straight < kShortestStraight || std::abs(acrossGate(gate, landing)) > kLandingTolerance)
        return std::numeric_limits<float>::infinity();
    return straight / straightSpeed(handling) +
           std::max(kPlannedStraight - straight, 0.0f) * kShortStraightCost;
}

// Turning now with one steady h, of any tightness, straight onto the approach line, turning to
// the side `onlySign` if it is not 0.
Plan oneArc(const Pose& pose, const Gate& gate, const Handling& handling, int onlySign) {
    Plan best;
    const float gateHeading = headingOf(gate.direction);
    for (int sign : {1, -1}) {
        if (onlySign != 0 && sign != onlySign) continue;
        const float turn = turnToward(pose.heading, gateHeading, sign);
        if (std::abs(turn) < 1.0f) continue;
        auto landingOffset = [&](float h) {
            return acrossGate(gate,
                              arcEnd(pose, {sign * h, kRideForward}, turn, handling).position);
        };
        float lastH = kGentlestTurn;
        float lastOffset = landingOffset(lastH);
        // Tried a little past the tightest turn, so that a landing a hair beyond it is found
        // and ridden at the tightest turn rather than missed.
        for (int k = 1; k <= kArcSamples; ++k) {
            const float h =
                kGentlestTurn + (kTightestTurn * kBeyondTightest - kGentlestTurn) * k / kArcSamples;
            const float offset = landingOffset(h);
            if ((offset <= 0.0f) != (lastOffset <= 0.0f)) {
                const float root = std::min(
                    lastH + (h - lastH) * lastOffset / (lastOffset - offset), kTightestTurn);
                const StickCommand stick{sign * root, kRideForward};
                const Pose landing = arcEnd(pose, stick, turn, handling);
                const float seconds = std::abs(turn) / (handling.turnRate * root) +
                                      secondsFromLanding(gate, landing.position, handling);
                if (seconds < best.seconds) best = {seconds, stick};
            }
            lastH = h;
            lastOffset = offset;
        }
    }
    return best;
}

// A tightest turn, a straight, and a tightest turn onto the approach line: the way round when no
// single arc lands there (a turn back, a sideways step between lines, a loop).
struct Roundabout : Plan {
    int firstSign = 0;  // the side of the first turn, 0 when it is done
};

Roundabout turnStraightTurn(const Pose& pose, const Gate& gate, const Handling& handling,
                            int onlyFirstSign) {
    Roundabout best;
    const float gateHeading = headingOf(gate.direction);
    const float turnSeconds = 1.0f / (handling.turnRate * kTightestTurn);  // per degree
    const glm::vec2 across = rightOf(gate.direction);
    for (int firstSign : {1, -1}) {
        if (onlyFirstSign != 0 && firstSign != onlyFirstSign) continue;
        for (float first = 0.0f; first < 360.0f; first += kFirstTurnStep) {
            const StickCommand firstStick{firstSign * kTightestTurn, kRideForward};
            const Pose afterFirst = arcEnd(pose, firstStick, firstSign * first, handling);
            const glm::vec2 straight = forwardOf(afterFirst.heading);
            const float closing = glm::dot(straight, across);
            if (std::abs(closing) < 1e-3f) continue;
            for (int secondSign : {1, -1}) {
                const float second = turnToward(afterFirst.heading, gateHeading, secondSign);
                const StickCommand secondStick{secondSign * kTightestTurn, kRideForward};
                const glm::vec2 sweep =
                    arcEnd({afterFirst.position, afterFirst.heading}, secondStick, second, handling)
                        .position -
                    afterFirst.position;
                const float straightLength =
                    -acrossGate(gate, afterFirst.position + sweep) / closing;
                if (straightLength < 0.0f) continue;
                const glm::vec2 landing = afterFirst.position + straight * straightLength + sweep;
                const float seconds = (first + std::abs(second)) * turnSeconds +
                                      straightLength / straightSpeed(handling) +
                                      secondsFromLanding(gate, landing, handling);
                if (seconds >= best.seconds) continue;
                StickCommand now = firstStick;
                int sideOfFirst = firstSign;
                if (first < kFirstTurnStep * 0.5f) {
                    now = straightLength > 0.05f ? StickCommand{0.0f, kRideForward} : secondStick;
                    sideOfFirst = 0;
                }
                best.seconds = seconds;
                best.now = now;
                best.firstSign = sideOfFirst;
            }
        }
    }
    return best;
}

// On the approach line: follow a point ahead on it, with small corrections.
StickCommand followLine(const Pose& pose, const Gate& gate) {
    const float along = alongGate(gate, pose.position);
    const glm::vec2 target = gate.centre + gate.direction * (along + kLookahead);
    const float bearing = turnBetween(pose.heading, headingOf(target - pose.position));
    return {std::clamp(bearing * kPursuitGain, -kLargestCorrection, kLargestCorrection),
            kRideForward};
}

}  // namespace

float alongGate(const Gate& gate, glm::vec2 point) {
    return glm::dot(point - gate.centre, gate.direction);
}

float acrossGate(const Gate& gate, glm::vec2 point) {
    return glm::dot(point - gate.centre, rightOf(gate.direction));
}

float headingOf(glm::vec2 direction) {
    return std::atan2(direction.x, direction.y) * 180.0f / kPi;
}

float turnBetween(float from, float to) {
    return std::remainder(to - from, 360.0f);
}

Pose arcEnd(const Pose& start, StickCommand stick, float turnDegrees, const Handling& handling) {
    const float turnRate = handling.turnRate * stick.h;  // degrees per second
    if (std::abs(turnRate) < 1e-6f || turnDegrees == 0.0f) return start;
    const float speed = handling.walkSpeed * std::hypot(stick.h, stick.v);
    const float radius = speed / toRadians(turnRate);  // signed like the turn
    const float travel = toRadians(start.heading) + std::atan2(stick.h, stick.v);
    const float sweep = toRadians(turnDegrees);
    const glm::vec2 offset{std::cos(travel) - std::cos(travel + sweep),
                           std::sin(travel + sweep) - std::sin(travel)};
    return {start.position + radius * offset, start.heading + turnDegrees};
}

StickCommand PlainLine::steer(const Pose& pose, const Gate& gate, const Handling& handling) {
    const float headingError = turnBetween(pose.heading, headingOf(gate.direction));
    if (std::abs(headingError) < kOnLineHeading &&
        std::abs(acrossGate(gate, pose.position)) < kOnLineOffset) {
        turning_ = 0;
        return followLine(pose, gate);
    }
    if (turning_ != 0) {
        // On the way round onto the line: mend the arc, or hold it steady.
        const Plan mended = oneArc(pose, gate, handling, turning_);
        if (mended.found()) turnStick_ = mended.now.h;
        return {turnStick_, kRideForward};
    }
    const Plan arc = oneArc(pose, gate, handling, 0);
    Roundabout roundabout = turnStraightTurn(pose, gate, handling, firstTurn_);
    if (!roundabout.found() && firstTurn_ != 0)
        roundabout = turnStraightTurn(pose, gate, handling, 0);
    if (arc.found() && arc.seconds <= roundabout.seconds) {
        turning_ = arc.now.h > 0.0f ? 1 : -1;
        turnStick_ = arc.now.h;
        firstTurn_ = 0;
        return arc.now;
    }
    if (roundabout.found()) {
        firstTurn_ = roundabout.firstSign;
        if (firstTurn_ == 0 && roundabout.now.h != 0.0f) {
            // Its last turn, onto the line, has begun.
            turning_ = roundabout.now.h > 0.0f ? 1 : -1;
            turnStick_ = roundabout.now.h;
        }
        return roundabout.now;
    }
    // Nothing lands on the line from here: head for the gate and mend on the way.
    return followLine(pose, gate);
}

}  // namespace autopilot
