#include "platform/ui/keyboard_stick.h"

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
    if (!directionOf(name)) return false;
    if (down) {
        held_.emplace(name);
    } else {
        held_.erase(std::string(name));
    }
    return true;
}

StickAxes KeyboardStick::axes() const {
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
    if (a.horizontal != 0.0f && a.vertical != 0.0f) {
        const float k = 1.0f / std::sqrt(2.0f);
        a.horizontal *= k;
        a.vertical *= k;
    }
    return a;
}

}  // namespace cr
