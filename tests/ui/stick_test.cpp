#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/keyboard_stick.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

constexpr float kEps = 1e-4f;

TEST(StickAxes, DeadZoneRimAndDirections) {
    struct Case {
        glm::vec2 knob;  // radii from the centre, y up
        float deadZone;
        float horizontal;
        float vertical;
    };
    const Case cases[] = {
        {{0, 0}, 0.15f, 0, 0},
        {{0.1f, 0}, 0.15f, 0, 0},          // inside the dead zone
        {{0, -0.15f}, 0.15f, 0, 0},        // on its edge
        {{0.575f, 0}, 0.15f, 0.5f, 0},     // half way from the dead zone to the rim
        {{1, 0}, 0.15f, 1, 0},             // right
        {{-1, 0}, 0.15f, -1, 0},           // left
        {{0, 1}, 0.15f, 0, 1},             // up
        {{0, -1}, 0.15f, 0, -1},           // down
        {{3, 0}, 0.15f, 1, 0},             // beyond the rim: clamped
        {{0.6f, 0.8f}, 0.0f, 0.6f, 0.8f},  // a diagonal on the rim keeps its direction
        {{1, 1}, 0.0f, 0.70710678f, 0.70710678f},
        {{0.3f, 0.4f}, 0.0f, 0.3f, 0.4f},  // no dead zone: as it is
    };
    for (const Case& c : cases) {
        const StickAxes a = stickAxes(c.knob, c.deadZone);
        EXPECT_NEAR(a.horizontal, c.horizontal, kEps) << c.knob.x << ", " << c.knob.y;
        EXPECT_NEAR(a.vertical, c.vertical, kEps) << c.knob.x << ", " << c.knob.y;
    }
    const StickAxes nan = stickAxes({std::nanf(""), 0.5f}, 0.1f);
    EXPECT_EQ(nan.horizontal, 0.0f);
    EXPECT_EQ(nan.vertical, 0.0f);
}

TEST(KeyboardStick, KeysGiveTheStickAxes) {
    struct Case {
        std::vector<std::string> keys;
        float horizontal;
        float vertical;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {{"w"}, 0, 1},
        {{"s"}, 0, -1},
        {{"a"}, -1, 0},
        {{"d"}, 1, 0},
        {{"up"}, 0, 1},
        {{"down"}, 0, -1},
        {{"left"}, -1, 0},
        {{"right"}, 1, 0},
        {{"w", "d"}, d, d},
        {{"a", "s"}, -d, -d},
        {{"a", "d"}, 0, 0},
        {{"w", "up"}, 0, 1},
        {{"w", "s", "left"}, -1, 0},
    };
    for (const Case& c : cases) {
        KeyboardStick k;
        for (const auto& name : c.keys)
            EXPECT_TRUE(k.key(name, true));
        EXPECT_TRUE(k.active());
        k.advance(KeyboardStick::kRampSeconds);
        EXPECT_NEAR(k.axes().horizontal, c.horizontal, kEps) << c.keys.front();
        EXPECT_NEAR(k.axes().vertical, c.vertical, kEps) << c.keys.front();
        for (const auto& name : c.keys)
            k.key(name, false);
        EXPECT_FALSE(k.active());
    }
    KeyboardStick k;
    EXPECT_FALSE(k.key("space", true));
    EXPECT_FALSE(k.active());
}

// A held key pushes its axis out over kRampSeconds, so a short tap steers a little; letting go
// centres the axis at once; Shift halves the deflection; reversing starts again from the centre.
TEST(KeyboardStick, HeldKeysRampTheAxesAndShiftHalvesThem) {
    const float ramp = KeyboardStick::kRampSeconds;
    KeyboardStick k;
    k.key("d", true);
    k.advance(ramp * 0.25);
    EXPECT_NEAR(k.axes().horizontal, 0.25f, kEps);
    k.advance(ramp);
    EXPECT_NEAR(k.axes().horizontal, 1.0f, kEps);  // never past full deflection
    k.key("a", true);                              // both: they cancel, the axis centres at once
    EXPECT_EQ(k.axes().horizontal, 0.0f);
    k.key("d", false);
    k.advance(ramp * 0.5);
    EXPECT_NEAR(k.axes().horizontal, -0.5f, kEps);
    k.key("a", false);
    EXPECT_EQ(k.axes().horizontal, 0.0f);

    k.key("left shift", true);
    k.key("w", true);
    k.advance(ramp * 2);
    EXPECT_NEAR(k.axes().vertical, KeyboardStick::kSlowScale, kEps);
    k.key("left shift", false);
    k.advance(ramp * 0.25);
    EXPECT_NEAR(k.axes().vertical, KeyboardStick::kSlowScale + 0.25f, kEps);
}

// A stick 200 reference pixels wide, centred at (240, 510) of the 1280x720 virtual screen.
class UiStick : public UiWorld {
  protected:
    void SetUp() override {
        Entity& canvas = world.create("Canvas");
        canvas.add<Canvas>();
        stick = &placed("Stick", &canvas, {-400, 150}, {200, 200}).add<OnScreenStick>();
        world.runFrame(0.02);
    }
    StickAxes read() { return world.controls().stick("CharacterMove"); }
    void drag(glm::vec2 to) {
        mouse(true, kStickCentre);
        ui.handleEvent(render::MouseMoveEvent{to, {0, 0}});
    }

    static constexpr glm::vec2 kStickCentre{240, 510};
    OnScreenStick* stick = nullptr;
};

TEST_F(UiStick, DraggingFeedsTheAxesRightAndUpPositive) {
    EXPECT_TRUE(world.controls().hasStick("CharacterMove"));
    drag(kStickCentre + glm::vec2(100, 0));  // right, on the rim
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, 1.0f, kEps);
    EXPECT_NEAR(read().vertical, 0.0f, kEps);
    ui.handleEvent(render::MouseMoveEvent{kStickCentre + glm::vec2(0, -300), {0, 0}});  // far up
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, 0.0f, kEps);
    EXPECT_NEAR(read().vertical, 1.0f, kEps) << "screen y runs down; the stick's up is positive";
    ui.handleEvent(render::MouseMoveEvent{kStickCentre + glm::vec2(5, 5), {0, 0}});
    world.runFrame(0.02);
    EXPECT_EQ(read().horizontal, 0.0f) << "the dead zone reads 0";
    EXPECT_EQ(read().vertical, 0.0f);

    // The knob is drawn where it is held.
    ui.handleEvent(render::MouseMoveEvent{kStickCentre + glm::vec2(-100, 0), {0, 0}});
    const UiDrawList list = ui.drawList();
    ASSERT_EQ(list.size(), 2u);  // base and knob
    EXPECT_NEAR(list[1].rect.centre().x, kStickCentre.x - 100, kEps);
    EXPECT_NEAR(list[1].rect.centre().y, kStickCentre.y, kEps);
    EXPECT_NEAR(list[0].cornerRadius, 100.0f, kEps) << "the base is round";
}

TEST_F(UiStick, ReleasedItReturnsAtOnceOrGlidesBackAtItsSpeed) {
    drag(kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.02);
    mouse(false, kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.02);
    EXPECT_EQ(read().horizontal, 0.0f) << "returnSpeed 0: back at once";

    stick->returnSpeed = 2.0f;  // radii per second
    drag(kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.02);
    mouse(false, kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.25);  // half a radius back
    EXPECT_NEAR(stick->knob().x, 0.5f, kEps);
    EXPECT_NEAR(read().horizontal, (0.5f - 0.15f) / 0.85f, kEps);
    world.clock().setTimeScale(0.0);  // it glides in real time, so also while paused
    world.runFrame(0.2);
    EXPECT_NEAR(stick->knob().x, 0.1f, kEps);
    EXPECT_EQ(read().horizontal, 0.0f) << "inside the dead zone again";
    world.runFrame(0.2);
    EXPECT_EQ(stick->knob(), glm::vec2(0.0f)) << "never overshoots the centre";
}

TEST_F(UiStick, AHiddenStickReadsZeroSilentlyAndAnUnknownNameWarnsOnce) {
    std::vector<std::string> warnings;
    world.controls().warn = [&](const std::string& w) { warnings.push_back(w); };
    drag(kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, 1.0f, kEps);

    stick->entity().setActive(false);  // the stick leaves the controls layer with its object
    EXPECT_FALSE(world.controls().hasStick("CharacterMove"));
    world.runFrame(0.02);
    EXPECT_EQ(read().horizontal, 0.0f);
    EXPECT_EQ(read().horizontal, 0.0f);
    EXPECT_TRUE(warnings.empty()) << "hidden, not missing: " << warnings.front();
    EXPECT_EQ(world.controls().stick("Camera").vertical, 0.0f);
    EXPECT_EQ(world.controls().stick("Camera").vertical, 0.0f);
    ASSERT_EQ(warnings.size(), 1u) << "one warning per name";
    EXPECT_NE(warnings[0].find("\"Camera\""), std::string::npos);

    // A stick registered under another name feeds that name only.
    stick->stickName = "Camera";
    stick->entity().setActive(true);
    mouse(false, {0, 0});
    drag(kStickCentre + glm::vec2(0, -100));
    world.runFrame(0.02);
    EXPECT_NEAR(world.controls().stick("Camera").vertical, 1.0f, kEps);
    EXPECT_EQ(read().vertical, 0.0f);
}

TEST_F(UiStick, TheKeyboardDrivesTheSameAxesAndWinsWhileHeld) {
    // Frames long enough for the keys' axes to ramp out fully.
    const double ramped = KeyboardStick::kRampSeconds;
    key("w", true);
    world.runFrame(ramped);
    EXPECT_NEAR(read().vertical, 1.0f, kEps);
    key("w", true, /*repeat=*/true);
    key("a", true);
    world.runFrame(ramped);
    EXPECT_NEAR(read().horizontal, -0.70710678f, kEps);
    EXPECT_NEAR(read().vertical, 0.70710678f, kEps);
    key("w", false);
    world.runFrame(0.02);
    EXPECT_NEAR(read().vertical, 0.0f, kEps);  // centred at once
    world.runFrame(ramped);
    EXPECT_NEAR(read().horizontal, -1.0f, kEps);

    // Held keys win over a drag; released, the drag's value shows again.
    drag(kStickCentre + glm::vec2(100, 0));
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, -1.0f, kEps);
    key("a", false);
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, 1.0f, kEps);

    // A script override wins over both.
    key("s", true);
    world.controls().setStickOverride("CharacterMove", {0.25f, 0.5f});
    world.runFrame(0.02);
    EXPECT_NEAR(read().horizontal, 0.25f, kEps);
    EXPECT_NEAR(read().vertical, 0.5f, kEps);
    world.controls().clearStickOverride("CharacterMove");
    world.runFrame(ramped);
    EXPECT_NEAR(read().vertical, -1.0f, kEps);

    // A stick that leaves the keyboard alone.
    key("s", false);
    stick->keyboard = false;
    mouse(false, kStickCentre);
    key("d", true);
    world.runFrame(0.02);
    EXPECT_EQ(read().horizontal, 0.0f);
}

TEST(StickSensitivity, ScalesTheAxesInsideTheUnitCircleAndOneLeavesThemAsTheyAre) {
    struct Case {
        StickAxes in;
        float sensitivity;
        StickAxes out;
    };
    const Case cases[] = {
        {{0.3f, -0.4f}, 0.5f, {0.15f, -0.2f}},
        {{0.3f, -0.4f}, 1.5f, {0.45f, -0.6f}},
        {{0.6f, 0.8f}, 1.5f, {0.6f, 0.8f}},  // on the rim already: direction kept, no further
        {{0.5f, 0.0f}, 1.5f, {0.75f, 0.0f}},
        {{0.8f, 0.0f}, 1.5f, {1.0f, 0.0f}},  // pushed past the rim: held on it
        {{0.6f, 0.6f}, 1.5f, {0.70710678f, 0.70710678f}},
        {{0.5f, 0.5f}, 0.0f, {0.5f, 0.5f}},  // not a sensitivity: as read
        {{0.5f, 0.5f}, std::nanf(""), {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const StickAxes a = scaledStick(c.in, c.sensitivity);
        EXPECT_NEAR(a.horizontal, c.out.horizontal, kEps)
            << c.in.horizontal << " x " << c.sensitivity;
        EXPECT_NEAR(a.vertical, c.out.vertical, kEps) << c.in.vertical << " x " << c.sensitivity;
    }
    // 100 %: every reading passes bit for bit, even one a hair past the rim.
    for (const StickAxes in : {StickAxes{0.123456f, -0.987654f}, StickAxes{1.0f, 1.0f},
                               StickAxes{-0.70710678f, 0.70710683f}, StickAxes{0.0f, 0.0f}}) {
        const StickAxes a = scaledStick(in, 1.0f);
        EXPECT_EQ(a.horizontal, in.horizontal);
        EXPECT_EQ(a.vertical, in.vertical);
    }
}

// The player's sensitivity reaches what the drag, the stick keys and a pad give the controls, and
// never an input script's override; at 1 the controls read exactly what they read without it.
TEST_F(UiStick, TheSensitivityScalesTheDragTheKeysAndThePadButNotAnOverride) {
    const auto readWith = [&](float sensitivity, auto feed) {
        ui.setStickSensitivity(sensitivity);
        feed();
        world.runFrame(0.02);
        return read();
    };
    const auto dragged = [&] {
        mouse(false, kStickCentre);
        drag(kStickCentre + glm::vec2(40, -20));  // 0.4 right, 0.2 up
    };
    const auto keyed = [&] {
        mouse(false, kStickCentre);
        key("d", false);
        world.runFrame(0.02);
        key("d", true);
        world.runFrame(KeyboardStick::kRampSeconds * 0.4 - 0.02);  // 0.4 of the way out
    };
    const auto padded = [&] {
        key("d", false);
        ui.handleEvent(render::GamepadStickEvent{0, {0.0f, 0.5f}});
    };
    for (const auto& [what, feed] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"drag", dragged}, {"keys", keyed}, {"pad", padded}}) {
        const StickAxes asRead = readWith(1.0f, feed);
        ASSERT_TRUE(asRead.horizontal != 0.0f || asRead.vertical != 0.0f) << what;
        for (const float sensitivity : {0.5f, 1.5f}) {
            const StickAxes scaled = readWith(sensitivity, feed);
            const StickAxes expected = scaledStick(asRead, sensitivity);
            EXPECT_NEAR(scaled.horizontal, expected.horizontal, kEps) << what << " " << sensitivity;
            EXPECT_NEAR(scaled.vertical, expected.vertical, kEps) << what << " " << sensitivity;
            const float length = std::hypot(scaled.horizontal, scaled.vertical);
            const float lengthAsRead = std::hypot(asRead.horizontal, asRead.vertical);
            if (sensitivity < 1.0f) {
                EXPECT_LT(length, lengthAsRead) << what;
            } else {
                EXPECT_GT(length, lengthAsRead) << what;
            }
        }
    }
    // The drag at 100 % is the knob's own reading.
    ui.handleEvent(render::GamepadStickEvent{0, {0.0f, 0.0f}});
    EXPECT_EQ(readWith(1.0f, dragged).horizontal,
              stickAxes({0.4f, 0.2f}, stick->deadZone).horizontal);
    world.controls().setStickOverride("CharacterMove", {0.25f, 0.5f});
    const StickAxes overridden = readWith(1.5f, [] {});
    EXPECT_EQ(overridden.horizontal, 0.25f);
    EXPECT_EQ(overridden.vertical, 0.5f);
}

TEST_F(UiStick, SpaceHoldsJumpAndEscapeClicksThePauseButton) {
    key("space", true);
    world.runFrame(0.02);
    EXPECT_TRUE(world.controls().buttonHeld("Jump"));
    key("space", true, /*repeat=*/true);
    world.runFrame(0.02);
    EXPECT_TRUE(world.controls().buttonHeld("Jump"));
    EXPECT_FALSE(world.controls().buttonWentDown("Jump")) << "a repeat is not a new press";
    key("space", false);
    world.runFrame(0.02);
    EXPECT_FALSE(world.controls().buttonHeld("Jump"));

    // Escape with no pause button does nothing; with one it clicks it while it can be clicked.
    key("escape", true);
    Entity& canvas = *world.findByName("Canvas");
    PushButton& pause = button("Pause", &canvas, {560, -300}, {80, 80});
    PushButton& other = button("Other", &canvas, {0, 0});
    other.onClick = {bindingTo(*counter, "Remember", 5)};
    key("escape", true);
    EXPECT_EQ(counter->clicks, 0) << "only a button marked escapeKey";
    pause.escapeKey = true;
    key("escape", true);
    key("escape", false);
    EXPECT_EQ(counter->clicks, 1);
    key("escape", true, /*repeat=*/true);
    EXPECT_EQ(counter->clicks, 1);
    pause.entity().setActive(false);  // the pause panel is open and hides it
    key("escape", true);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_TRUE(counter->remembered.empty());
}

}  // namespace
}  // namespace cr::test
