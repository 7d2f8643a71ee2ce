// A ride on a virtual gamepad: the pad goes through SDL's game controller layer, the engine's
// Gamepads and the user interface into the controls, exactly as a real one does in a window.
#include <gtest/gtest.h>

#include "game_world.h"
#include "platform/render/gamepads.h"
#include "platform/render/virtual_gamepad.h"
#include "platform/ui/push_button.h"
#include "rider/character_movement.h"

namespace game {
namespace {

using cr::render::VirtualPadButton;
using test::GameWorld;

// Hands the pad's events to the user interface at the start of every frame, as the window's
// event pump does.
class PadPump : public cr::WorldSystem {
  public:
    PadPump(cr::render::Gamepads& pads, cr::UiSystem& ui) : pads_(pads), ui_(ui) {}
    void frameStarted(cr::World&) override {
        for (const auto& event : pads_.pollEvents())
            ui_.handleEvent(event);
    }

  private:
    cr::render::Gamepads& pads_;
    cr::UiSystem& ui_;
};

struct GamepadRide : ::testing::Test {
    GameWorld g;
    cr::render::Gamepads pads;
    std::unique_ptr<cr::render::VirtualGamepad> pad;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pads.start(&error)) << error;
        pad = std::make_unique<cr::render::VirtualGamepad>();
        ASSERT_TRUE(pad->attached()) << pad->error();
        g.world.addSystem(std::make_unique<PadPump>(pads, *g.ui));
        g.frames(1);
        EXPECT_EQ(g.count("gamepad", "name", "Clearround virtual pad"), 1);
        g.closeBriefing();
        g.frames(30);  // settle on the ground
    }
    cr::StickAxes stick() { return g.world.controls().stick("CharacterMove"); }
};

TEST_F(GamepadRide, TheLeftStickRidesForwardAndItsDeadZoneHoldsStill) {
    const glm::vec3 start = g.rider().position();
    pad->setLeftStick({0.1f, 0.15f});  // a resting stick a little off centre
    g.frames(30);
    EXPECT_EQ(stick().horizontal, 0.0f);
    EXPECT_EQ(stick().vertical, 0.0f);
    EXPECT_NEAR(glm::length(g.rider().position() - start), 0.0f, 0.05f);

    pad->setLeftStick({0.0f, 1.0f});
    g.frames(60);
    EXPECT_NEAR(stick().vertical, 1.0f, 1e-3f);
    EXPECT_GT(g.rider().position().z - start.z, 8.0f);  // about 10 units a second

    pad->setLeftStick({0.0f, 0.0f});
    g.frames(2);
    EXPECT_EQ(stick().vertical, 0.0f);
}

TEST_F(GamepadRide, TheSouthButtonJumpsAndStartPauses) {
    const float groundY = g.rider().position().y;
    pad->setButton(VirtualPadButton::South, true);
    float peak = groundY;
    for (int i = 0; i < 60; ++i) {
        g.frames(1);
        peak = std::max(peak, g.rider().position().y);
    }
    pad->setButton(VirtualPadButton::South, false);
    g.frames(1);
    EXPECT_GT(peak, groundY + 1.0f);
    EXPECT_FALSE(g.world.controls().buttonHeld("Jump"));

    cr::Entity* pausePanel = g.clock().PauseScreen.get();
    ASSERT_NE(pausePanel, nullptr);
    ASSERT_FALSE(pausePanel->activeSelf());
    pad->setButton(VirtualPadButton::Start, true);
    g.frames(1);
    pad->setButton(VirtualPadButton::Start, false);
    g.frames(1);
    EXPECT_TRUE(pausePanel->activeSelf());
}

TEST_F(GamepadRide, UnpluggedMidPressNothingStaysHeld) {
    pad->setButton(VirtualPadButton::South, true);
    pad->setLeftStick({1.0f, 0.0f});
    g.frames(2);
    ASSERT_TRUE(g.world.controls().buttonHeld("Jump"));
    ASSERT_GT(stick().horizontal, 0.9f);

    pad->unplug();
    g.frames(2);
    EXPECT_FALSE(g.world.controls().buttonHeld("Jump"));
    EXPECT_EQ(stick().horizontal, 0.0f);
    EXPECT_EQ(g.count("gamepad"), 2);  // plugged in, pulled out
}

}  // namespace
}  // namespace game
