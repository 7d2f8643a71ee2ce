// Menus on a gamepad: the d-pad moves a visible focus between buttons and the south button
// clicks the focused one.
#include <gtest/gtest.h>

#include "platform/ui/pad_focus.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

UiRect box(float x, float y) {
    return {{x - 50.0f, y - 20.0f}, {x + 50.0f, y + 20.0f}};
}

TEST(PadFocus, TheNextButtonLiesAheadAndStraightAheadWins) {
    // 0 1       a 2 x 2 grid, and 4 a little down and far to the right of 1
    // 2 3    4
    const std::vector<UiRect> buttons{box(100, 100), box(300, 100), box(100, 200), box(300, 200),
                                      box(700, 140)};
    const glm::vec2 up{0, -1}, down{0, 1}, left{-1, 0}, right{1, 0};
    struct Case {
        int from;
        glm::vec2 direction;
        int to;
    };
    const Case cases[] = {
        {-1, down, 0}, {-1, left, 0},  // nothing focused: the top-left button, any direction
        {0, right, 1}, {0, down, 2},  {1, down, 3}, {3, up, 1},
        {3, left, 2},  {0, up, 0},    {0, left, 0},  // nothing ahead: it stays
        {1, right, 4}, {3, right, 4},                // only one button lies to the right
        {4, left, 1},   // 1 and 3 are as near; 1 is less to the side (40 vs 60)
        {7, right, 0},  // a stale index is no focus
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextFocus(buttons, c.from, c.direction), c.to)
            << "from " << c.from << " toward " << c.direction.x << "," << c.direction.y;
    }
    EXPECT_EQ(nextFocus({}, -1, down), -1);
}

// A menu of three buttons in a column, as the main menu has them.
struct PadMenu : ::testing::Test, UiBench {
    PadMenu() {
        Entity& canvas = world.create("Canvas");
        canvas.add<Canvas>();
        play = &button("Play", &canvas, {0, -120});
        rate = &button("Rate", &canvas, {0, 0});
        more = &button("More", &canvas, {0, 120});
    }
    void pad(render::PadButton b, bool down = true) {
        ui.handleEvent(render::GamepadButtonEvent{0, b, down});
    }
    void press(render::PadButton b) {
        pad(b, true);
        pad(b, false);
    }
    PushButton* play = nullptr;
    PushButton* rate = nullptr;
    PushButton* more = nullptr;
};

TEST_F(PadMenu, TheDpadWalksTheButtonsAndSouthClicksTheFocusedOne) {
    EXPECT_TRUE(ui.focusedButton().empty());
    press(render::PadButton::DpadDown);
    EXPECT_EQ(ui.focusedButton().get(), play);
    press(render::PadButton::DpadDown);
    EXPECT_EQ(ui.focusedButton().get(), rate);
    rate->setInteractable(false);  // greyed out: skipped
    press(render::PadButton::DpadUp);
    press(render::PadButton::DpadDown);
    EXPECT_EQ(ui.focusedButton().get(), more);

    press(render::PadButton::South);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(world.controls().buttonHeld("Jump"));  // the press went to the button
    const auto focus = events("focus");
    ASSERT_EQ(focus.size(), 4u);
    EXPECT_EQ(focus.back()["object"], "Canvas/More");
}

TEST_F(PadMenu, TheFocusIsFramedOnScreen) {
    press(render::PadButton::DpadDown);
    const UiRect button = *ui.rectOf(play->entity());
    int frameEdges = 0;
    for (const UiDrawCommand& c : ui.drawList()) {
        if (c.object.get() != &play->entity() ||
            c.colour == buttonColour(play->color, ButtonLook::Normal))
            continue;
        ++frameEdges;
        // Every edge lies just outside the button, none over its middle.
        EXPECT_FALSE(c.rect.contains(button.centre()));
        EXPECT_LE(c.rect.min.x, button.max.x + 10.0f);
        EXPECT_GE(c.rect.max.x, button.min.x - 10.0f);
    }
    EXPECT_EQ(frameEdges, 4);

    // The pointer takes over: the focus and its frame go.
    clickAt(ui.rectOf(more->entity())->centre());
    EXPECT_TRUE(ui.focusedButton().empty());
    EXPECT_EQ(ui.drawList().size(), 3u);
}

// A panel opened over the menu (the settings) takes the focus with it: the d-pad walks only the
// panel's buttons, never the covered ones, even from a focus that the panel has just covered.
TEST_F(PadMenu, TheFocusSkipsButtonsUnderAPanel) {
    press(render::PadButton::DpadDown);
    ASSERT_EQ(ui.focusedButton().get(), play);
    Entity& overlay = world.create("Overlay");
    overlay.add<Canvas>();
    Entity& cover = placed("Cover", &overlay, {0, 0}, {1280, 720});
    cover.add<Panel>();
    PushButton* back = &button("Back", &cover, {300, 200});
    for (auto direction : {render::PadButton::DpadDown, render::PadButton::DpadUp,
                           render::PadButton::DpadLeft, render::PadButton::DpadRight}) {
        press(direction);
        EXPECT_EQ(ui.focusedButton().get(), back);
    }
    press(render::PadButton::South);
    EXPECT_EQ(counter->clicks, 1);  // Back's click; the covered Play was never focused again
    cover.setActive(false);
    press(render::PadButton::DpadUp);
    EXPECT_EQ(ui.focusedButton().get(), play) << "the menu's buttons come back with the panel gone";
}

TEST_F(PadMenu, WithoutAFocusSouthHoldsJumpTogetherWithSpace) {
    pad(render::PadButton::South, true);
    EXPECT_TRUE(world.controls().buttonHeld("Jump"));
    key("space", true);
    pad(render::PadButton::South, false);
    EXPECT_TRUE(world.controls().buttonHeld("Jump"));  // Space still holds it
    key("space", false);
    EXPECT_FALSE(world.controls().buttonHeld("Jump"));
    EXPECT_EQ(counter->clicks, 0);
}

}  // namespace
}  // namespace cr::test
