// Gamepads through SDL's game controller layer, driven by a virtual pad: what each physical
// input becomes, and that plugging and unplugging mid-press leaves nothing held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <variant>

#include "platform/render/gamepads.h"
#include "platform/render/virtual_gamepad.h"

namespace cr::render {
namespace {

// Plugs a virtual pad into SDL before each test and reads back, through pollEvents, the input
// events it turns into. SetUp starts the reader, attaches the pad and takes the connection event
// off the queue, so a test body sees only what it causes itself. The pad id from that event is
// kept to compare with later ones. The tests then change the virtual pad, poll, and look at the
// returned list. An ASSERT that fails in SetUp keeps the test body from running.
class GamepadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pads.start(&error)) << error;
        pad = std::make_unique<VirtualGamepad>();
        ASSERT_TRUE(pad->attached()) << pad->error();
        const auto events = pads.pollEvents();
        ASSERT_EQ(events.size(), 1u);
        const auto* plugged = std::get_if<GamepadConnectionEvent>(&events[0]);
        ASSERT_NE(plugged, nullptr);
        EXPECT_TRUE(plugged->connected);
        EXPECT_EQ(plugged->name, "Clearround virtual pad");
        id = plugged->pad;
    }

    // Declared before the virtual pad, so it outlives it: members are destroyed in reverse order.
    Gamepads pads;
    std::unique_ptr<VirtualGamepad> pad;
    std::string error;
    int id = -1;
};

TEST_F(GamepadsTest, EachButtonArrivesAsItsPadButtonOrAsEscape) {
    struct Case {
        VirtualPadButton pressed;
        std::optional<PadButton> asPadButton;  // nothing: the Escape key
    };
    const Case cases[] = {
        {VirtualPadButton::South, PadButton::South},
        {VirtualPadButton::West, PadButton::West},
        {VirtualPadButton::North, PadButton::North},
        {VirtualPadButton::Start, PadButton::Start},
        {VirtualPadButton::DpadUp, PadButton::DpadUp},
        {VirtualPadButton::DpadDown, PadButton::DpadDown},
        {VirtualPadButton::DpadLeft, PadButton::DpadLeft},
        {VirtualPadButton::DpadRight, PadButton::DpadRight},
        {VirtualPadButton::East, std::nullopt},
        {VirtualPadButton::Back, std::nullopt},
    };
    // Each change is polled on its own and must give exactly one event, so a button reporting both
    // a pad button and Escape would fail here. Going down, then up, leaves it released before the
    // next case.
    for (const Case& c : cases) {
        for (bool down : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.pressed)) + (down ? " down" : " up"));
            pad->setButton(c.pressed, down);
            const auto events = pads.pollEvents();
            ASSERT_EQ(events.size(), 1u);
            if (c.asPadButton) {
                const auto* b = std::get_if<GamepadButtonEvent>(&events[0]);
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->button, *c.asPadButton);
                EXPECT_EQ(b->down, down);
                EXPECT_EQ(b->pad, id);
            } else {
                const auto* k = std::get_if<KeyEvent>(&events[0]);
                ASSERT_NE(k, nullptr);
                EXPECT_EQ(k->key, "escape");
                EXPECT_EQ(k->down, down);
                EXPECT_FALSE(k->repeat);
            }
        }
    }
}

TEST_F(GamepadsTest, TheLeftStickReadsUpAndRightPositive) {
    pad->setLeftStick({1.0f, 1.0f});
    const auto events = pads.pollEvents();
    // The number of events for one stick move is left open; only the last one has to hold the
    // final position on both axes.
    ASSERT_FALSE(events.empty());
    const auto* last = std::get_if<GamepadStickEvent>(&events.back());
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->position.x, 1.0f, 1e-3f);
    EXPECT_NEAR(last->position.y, 1.0f, 1e-3f);

    pad->setLeftStick({-0.5f, 0.0f});
    const auto more = pads.pollEvents();
    ASSERT_FALSE(more.empty());
    last = std::get_if<GamepadStickEvent>(&more.back());
    ASSERT_NE(last, nullptr);
    // SDL carries an axis as a 16-bit integer, so a half may not come back exactly; the tolerance
    // is far wider than that step of about 0.00003.
    EXPECT_NEAR(last->position.x, -0.5f, 1e-3f);
    EXPECT_NEAR(last->position.y, 0.0f, 1e-3f);
}

TEST_F(GamepadsTest, PullingThePadOutLetsGoOfWhatItHeld) {
    pad->setButton(VirtualPadButton::South, true);
    pad->setButton(VirtualPadButton::East, true);
    pad->setLeftStick({0.0f, 1.0f});
    // Polling here drains the presses, so the list read after unplugging does not contain them.
    ASSERT_FALSE(pads.pollEvents().empty());
    ASSERT_EQ(pads.connected(), 1);

    pad->unplug();
    const auto events = pads.pollEvents();
    bool southUp = false, escapeUp = false, centred = false, gone = false;
    // The South release counts only while no disconnection has been seen, so it must come earlier
    // in the list; the Escape release and the centred stick may stand anywhere in it.
    for (const InputEvent& e : events) {
        if (const auto* b = std::get_if<GamepadButtonEvent>(&e))
            southUp |= b->button == PadButton::South && !b->down && !gone;
        if (const auto* k = std::get_if<KeyEvent>(&e)) escapeUp |= k->key == "escape" && !k->down;
        if (const auto* s = std::get_if<GamepadStickEvent>(&e))
            centred |= s->position == glm::vec2(0.0f);
        if (const auto* c = std::get_if<GamepadConnectionEvent>(&e))
            gone |= !c->connected && c->pad == id;
    }
    EXPECT_TRUE(southUp);
    EXPECT_TRUE(escapeUp);
    EXPECT_TRUE(centred);
    EXPECT_TRUE(gone);
    EXPECT_EQ(pads.connected(), 0);

    // Plugged in again: a new pad, working as before.
    pad = std::make_unique<VirtualGamepad>();
    // The old object was destroyed only once the new one existed, but it had been unplugged above,
    // so one pad is counted.
    ASSERT_TRUE(pad->attached()) << pad->error();
    const auto again = pads.pollEvents();
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<GamepadConnectionEvent>(again[0]));
    EXPECT_EQ(pads.connected(), 1);
}

}  // namespace
}  // namespace cr::render
