/*
 * Keeps a knob position inside the unit circle and converts it to axes with a dead zone. dragTo()
 * sets the knob and holds off advance() until release(), after which advance() shrinks it toward
 * the centre if returnSpeed is positive. Enabling registers the stick with the world's controls
 * and joins the UiSystem; disabling undoes both and centres the knob.
 */
#include "platform/ui/on_screen_stick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {
const ComponentDeclaration<OnScreenStick> kDeclaration("OnScreenStick", [](auto& d) {
    d.field("stickName", &OnScreenStick::stickName);
    d.field("deadZone", &OnScreenStick::deadZone);
    d.field("returnSpeed", &OnScreenStick::returnSpeed);
    d.field("knobSize", &OnScreenStick::knobSize);
    d.field("keyboard", &OnScreenStick::keyboard);
    d.field("baseColor", &OnScreenStick::baseColor);
    d.field("knobColor", &OnScreenStick::knobColor);
    d.expect("stickName is set", [](const OnScreenStick& s) { return !s.stickName.empty(); });
    d.expect("deadZone is within 0 to 1 (not 1)",
             [](const OnScreenStick& s) { return s.deadZone >= 0.0f && s.deadZone < 1.0f; });
    d.expect("returnSpeed is not negative",
             [](const OnScreenStick& s) { return s.returnSpeed >= 0.0f; });
    d.expect("knobSize is within 0 to 1",
             [](const OnScreenStick& s) { return s.knobSize > 0.0f && s.knobSize <= 1.0f; });
});

glm::vec2 clampToRim(glm::vec2 v) {
    // An infinite component would turn into NaN in the division below, so non-finite input reads
    // as the centre.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return glm::vec2(0.0f);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1.0f ? v / length : v;
}
}  // namespace

StickAxes stickAxes(glm::vec2 knob, float deadZone) {
    knob = clampToRim(knob);
    const float length = std::sqrt(knob.x * knob.x + knob.y * knob.y);
    // The cap of 0.999 keeps the divisor 1 - dz above zero.
    const float dz = std::clamp(deadZone, 0.0f, 0.999f);
    // Passing this test also means length is above zero, which the division by length needs.
    if (!(length > dz)) return {};
    // With a dead zone of 0.2, a knob at (0.6, 0) gives 0.4 / 0.8, so the horizontal axis reads
    // 0.5.
    const float scaled = (length - dz) / (1.0f - dz);
    const glm::vec2 v = knob * (scaled / length);
    return {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
}

StickAxes scaledStick(StickAxes axes, float sensitivity) {
    if (sensitivity == 1.0f || !std::isfinite(sensitivity) || !(sensitivity > 0.0f)) return axes;
    // Scaling (0.6, 0.6) by 2 gives a length of about 1.7, which is pulled back to about (0.707,
    // 0.707) with the direction kept.
    const glm::vec2 v = clampToRim(glm::vec2(axes.horizontal, axes.vertical) * sensitivity);
    return {v.x, v.y};
}

void OnScreenStick::dragTo(glm::vec2 knob) {
    knob_ = clampToRim(knob);
    dragged_ = true;
}

void OnScreenStick::release() {
    dragged_ = false;
    // advance() moves by returnSpeed times the time, which is nothing at speed 0, so the knob has
    // to be centred here.
    if (!(returnSpeed > 0.0f)) knob_ = glm::vec2(0.0f);
}

void OnScreenStick::advance(double realSeconds) {
    if (dragged_ || knob_ == glm::vec2(0.0f) || !(realSeconds > 0.0)) return;
    const float length = std::sqrt(knob_.x * knob_.x + knob_.y * knob_.y);
    const float step = returnSpeed * static_cast<float>(realSeconds);
    // At 2 radii per second, 0.1 s takes a length of 0.8 to 0.6. A step that reaches the centre
    // sets exact zero, so the knob can't overshoot and the early return above then applies.
    knob_ = step >= length ? glm::vec2(0.0f) : knob_ * ((length - step) / length);
}

void OnScreenStick::onEnabled() {
    registeredAs_ = stickName;
    world().controls().registerStick(registeredAs_);
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void OnScreenStick::onDisabled() {
    world().controls().unregisterStick(registeredAs_);
    dragged_ = false;
    knob_ = glm::vec2(0.0f);
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
