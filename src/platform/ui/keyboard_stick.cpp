/*
 * Turns key presses into stick axes in two stages: key() records which keys are down, and
 * advance() moves value_ toward the deflection that target() works out from that record. A press
 * therefore shows in the axes only after a later advance(), while key() itself can centre an axis
 * at once.
 */
#include "platform/ui/keyboard_stick.h"

#include <algorithm>
#include <cmath>

namespace cr {

namespace {

struct KeyDirection {
    std::string_view key;
    float horizontal;
    float vertical;
};

constexpr KeyDirection kKeys[] = {
    {"w", 0.0f, 1.0f},  {"up", 0.0f, 1.0f},    {"s", 0.0f, -1.0f}, {"down", 0.0f, -1.0f},
    {"a", -1.0f, 0.0f}, {"left", -1.0f, 0.0f}, {"d", 1.0f, 0.0f},  {"right", 1.0f, 0.0f},
};

const KeyDirection* directionOf(std::string_view name) {
    for (const KeyDirection& k : kKeys) {
        if (k.key == name) return &k;
    }
    return nullptr;
}

}  // namespace

bool KeyboardStick::key(std::string_view name, bool down) {
    if (name == "left shift" || name == "right shift") {
        slow_ = down;
        return true;
    }
    // Only names found in kKeys get past here into held_, which is why target() can use the result
    // of its lookup without a null check.
    if (!directionOf(name)) return false;
    if (down) {
        held_.emplace(name);
    } else {
        held_.erase(std::string(name));
    }
    // An axis whose keys are all up centres at once.
    const StickAxes wanted = target();
    // Opposite keys also give 0, so pressing D while A is held centres the axis too.
    if (wanted.horizontal == 0.0f) value_.horizontal = 0.0f;
    if (wanted.vertical == 0.0f) value_.vertical = 0.0f;
    return true;
}

void KeyboardStick::advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0)) return;
    const float step = static_cast<float>(seconds) / kRampSeconds;
    const StickAxes wanted = target();
    const auto toward = [step](float value, float goal) {
        // A reversed goal restarts from the centre: at 0.6 with a goal of -1, a 0.03 s frame (step
        // 0.1) gives -0.1, not 0.5.
        if (goal == 0.0f || (value != 0.0f && (value > 0.0f) != (goal > 0.0f))) value = 0.0f;
        if (value < goal) return std::min(value + step, goal);
        return std::max(value - step, goal);
    };
    value_.horizontal = toward(value_.horizontal, wanted.horizontal);
    value_.vertical = toward(value_.vertical, wanted.vertical);
}

StickAxes KeyboardStick::target() const {
    // Each direction counts once, however many of its keys are held (W with Up is still 1).
    bool up = false, down = false, left = false, right = false;
    for (const std::string& name : held_) {
        const KeyDirection* k = directionOf(name);
        up |= k->vertical > 0.0f;
        down |= k->vertical < 0.0f;
        left |= k->horizontal < 0.0f;
        right |= k->horizontal > 0.0f;
    }
    StickAxes a;
    a.horizontal = static_cast<float>(right) - static_cast<float>(left);
    a.vertical = static_cast<float>(up) - static_cast<float>(down);
    float k = slow_ ? kSlowScale : 1.0f;
    // W with D gives about 0.707 on each axis, or 0.354 with Shift, so the length stays 1 or 0.5.
    if (a.horizontal != 0.0f && a.vertical != 0.0f) k /= std::sqrt(2.0f);
    a.horizontal *= k;
    a.vertical *= k;
    return a;
}

}  // namespace cr
