#include "autopilot/handling_estimate.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace autopilot {

namespace {

constexpr float kLeastTurnStick = 0.2f;
constexpr float kLeastSpeedStick = 0.3f;
// A sample this far from what is known so far is a disturbance, not the horse's nature.
constexpr float kLowestRatio = 0.5f;
constexpr float kHighestRatio = 2.0f;
constexpr float kLearning = 0.2f;  // share of a new sample in the estimate

bool plausible(float sample, float known) {
    return sample >= known * kLowestRatio && sample <= known * kHighestRatio;
}

void learn(float& known, float sample) {
    if (plausible(sample, known)) known += (sample - known) * kLearning;
}

}  // namespace

void HandlingEstimate::observe(const Pose& before, const Pose& after, StickCommand stick,
                               float seconds) {
    if (seconds <= 0.0f) return;
    if (std::abs(stick.h) >= kLeastTurnStick) {
        learn(handling_.turnRate, turnBetween(before.heading, after.heading) / (stick.h * seconds));
    }
    const float deflection = std::hypot(stick.h, stick.v);
    if (deflection >= kLeastSpeedStick) {
        learn(handling_.walkSpeed,
              glm::length(after.position - before.position) / (deflection * seconds));
    }
}

}  // namespace autopilot
