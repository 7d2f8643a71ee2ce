#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace cr::test {
namespace {

// The virtual screen is the 1280x720 reference, so reference pixels are screen pixels here:
// a widget at offset (x, y) from the centre is centred on (640 + x, 360 + y).
constexpr glm::vec2 kCentre{640, 360};

class UiPointer : public UiWorld {
  protected:
    void SetUp() override {
        canvas = &world.create("Canvas");
        canvas->add<Canvas>();
    }
    Entity* canvas = nullptr;
};

TEST_F(UiPointer, TheTopmostWidgetTakesThePressLaterSiblingsAndChildrenOnTop) {
    PushButton& first = button("First", canvas, {0, 0});      // 540..740 x 320..400
    PushButton& second = button("Second", canvas, {100, 0});  // 640..840: overlaps First
    first.onClick = {bindingTo(*counter, "Remember", 1)};
    second.onClick = {bindingTo(*counter, "Remember", 2)};
    // An icon inside First catches the pointer and hands the click to its button; its caption
    // (a Label) does not catch it at all.
    Entity& icon = placed("Icon", &first.entity(), {-80, 0}, {30, 30});
    icon.add<Picture>();
    Entity& caption = placed("Caption", &first.entity(), {0, 0}, {200, 80});
    caption.add<Label>().setText("First");

    EXPECT_EQ(ui.hitTest(kCentre + glm::vec2(50, 0)), &second.entity());
    EXPECT_EQ(ui.hitTest(kCentre + glm::vec2(-50, 0)), &first.entity());  // the caption lets it by
    EXPECT_EQ(ui.hitTest(kCentre + glm::vec2(-80, 0)), &icon);
    EXPECT_EQ(ui.hitTest(kCentre + glm::vec2(0, 100)), nullptr);

    clickAt(kCentre + glm::vec2(50, 0));   // the overlap: Second is on top
    clickAt(kCentre + glm::vec2(-50, 0));  // First alone
    clickAt(kCentre + glm::vec2(-80, 0));  // on First's icon
    clickAt(kCentre + glm::vec2(0, 100));  // nothing there
    EXPECT_EQ(counter->remembered, (std::vector<int>{2, 1, 1}));
}

TEST_F(UiPointer, APanelCoversWhatLiesBelowUnlessItLetsThePointerThrough) {
    button("Play", canvas, {0, 0});
    Entity& cover = placed("Cover", canvas, {0, 0}, {1280, 720});
    cover.add<Panel>().color = {0, 0, 0, 0.5f};

    clickAt(kCentre);
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(ui.hitTest(kCentre), &cover);

    cover.component<ScreenRect>()->blocksPointer = false;
    clickAt(kCentre);
    EXPECT_EQ(counter->clicks, 1);

    cover.component<ScreenRect>()->blocksPointer = true;
    cover.setActive(false);  // hidden widgets neither draw nor catch anything
    clickAt(kCentre);
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(UiPointer, OnlyAPressAndReleaseOnTheSameShownInteractableButtonClicks) {
    PushButton& play = button("Play", canvas, {0, 0});
    button("Other", canvas, {0, 200});

    // Pressed on Play, released on Other: neither clicks.
    mouse(true, kCentre);
    mouse(false, kCentre + glm::vec2(0, 200));
    // Pressed, then the button stops being interactable before the release.
    mouse(true, kCentre);
    play.setInteractable(false);
    mouse(false, kCentre);
    // A press on a button that is not interactable does nothing, even if it becomes
    // interactable before the release, and does not fall through to what lies below.
    mouse(true, kCentre);
    play.setInteractable(true);
    mouse(false, kCentre);
    // Pressed, then its object hidden.
    mouse(true, kCentre);
    play.entity().setActive(false);
    mouse(false, kCentre);
    play.entity().setActive(true);
    // Right-clicks do not press buttons.
    ui.handleEvent(render::MouseButtonEvent{3, true, kCentre});
    ui.handleEvent(render::MouseButtonEvent{3, false, kCentre});
    EXPECT_EQ(counter->clicks, 0);

    // Pressed outside, released on it: not a click either.
    mouse(true, kCentre + glm::vec2(0, -300));
    mouse(false, kCentre);
    EXPECT_EQ(counter->clicks, 0);

    clickAt(kCentre);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UiPointer, EveryBindingRunsInOrderAndAButtonMayHideItselfFromItsClick) {
    PushButton& play = button("Play", canvas, {0, 0});
    play.onClick = {bindingTo(*counter, "Remember", 7), bindingTo(*counter, "Remember", 8)};
    clickAt(kCentre);
    EXPECT_EQ(counter->remembered, (std::vector<int>{7, 8}));

    // A binding whose target is gone does nothing; the others still run.
    Entity& spare = world.create("Spare");
    auto& other = spare.add<ClickCounter>();
    play.onClick = {bindingTo(other, "Count"), bindingTo(*counter, "Count")};
    world.destroy(spare);
    world.runFrame(0.016);
    clickAt(kCentre);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UiPointer, FingersAreTrackedApartSoOneHoldsTheStickWhileAnotherTaps) {
    Entity& stickObject = placed("Stick", canvas, {-400, 150}, {200, 200});  // centre (240, 510)
    auto& stick = stickObject.add<OnScreenStick>();
    button("Jump", canvas, {400, 150});  // centre (1040, 510)

    ui.handleEvent(render::FingerEvent{11, render::FingerPhase::Down, {240, 510}});
    ui.handleEvent(render::FingerEvent{11, render::FingerPhase::Move, {340, 510}});  // the rim
    ui.handleEvent(render::FingerEvent{12, render::FingerPhase::Down, {1040, 510}});
    // Finger 12 lifting on the button clicks it; finger 11 still holds the stick.
    ui.handleEvent(render::FingerEvent{12, render::FingerPhase::Up, {1040, 510}});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_TRUE(stick.dragged());
    EXPECT_NEAR(stick.knob().x, 1.0f, 1e-5f);
    // A finger released on the button that it never pressed does not click.
    ui.handleEvent(render::FingerEvent{11, render::FingerPhase::Up, {1040, 510}});
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(stick.dragged());
}

// The look: a disabled button is greyed and faded, a pressed one darker; widgets draw in
// hierarchy order.
TEST_F(UiPointer, DrawListShowsButtonStatesAndHierarchyOrder) {
    PushButton& plain = button("Plain", canvas, {-300, 0});
    plain.color = {0.2f, 0.6f, 1.0f, 1.0f};
    PushButton& pictured = button("Pictured", canvas, {300, 0});
    pictured.entity().add<Picture>().color = {1.0f, 0.4f, 0.1f, 1.0f};
    Entity& caption = placed("Caption", &pictured.entity(), {0, 0}, {200, 80});
    caption.add<Label>().setText("Go");

    const auto colourOf = [&](const Entity& e) {
        for (const UiDrawCommand& c : ui.drawList()) {
            if (c.object.get() == &e && c.kind == UiDrawCommand::Kind::Rect) return c.colour;
        }
        ADD_FAILURE() << e.name() << " is not drawn";
        return glm::vec4(0.0f);
    };
    const glm::vec4 plainNormal = colourOf(plain.entity());
    const glm::vec4 picturedNormal = colourOf(pictured.entity());
    EXPECT_EQ(plainNormal, plain.color);
    EXPECT_EQ(picturedNormal, pictured.entity().component<Picture>()->color);

    plain.setInteractable(false);
    pictured.setInteractable(false);
    for (const glm::vec4 c : {colourOf(plain.entity()), colourOf(pictured.entity())}) {
        EXPECT_FLOAT_EQ(c.r, c.g) << "a disabled button is grey";
        EXPECT_FLOAT_EQ(c.g, c.b);
        EXPECT_LT(c.a, 1.0f) << "and faded";
    }
    EXPECT_NE(colourOf(plain.entity()), colourOf(pictured.entity()))
        << "greyed from its own colour";

    plain.setInteractable(true);
    mouse(true, kCentre + glm::vec2(-300, 0));
    const glm::vec4 pressed = colourOf(plain.entity());
    EXPECT_LT(pressed.r + pressed.g + pressed.b, plainNormal.r + plainNormal.g + plainNormal.b);
    mouse(false, kCentre + glm::vec2(-300, 0));
    EXPECT_EQ(colourOf(plain.entity()), plainNormal);

    // Order: Plain, then Pictured with its picture, then its caption's text on top of it.
    const UiDrawList list = ui.drawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].object.get(), &plain.entity());
    EXPECT_EQ(list[1].object.get(), &pictured.entity());
    EXPECT_EQ(list[2].object.get(), &caption);
    EXPECT_EQ(list[2].kind, UiDrawCommand::Kind::Text);
    EXPECT_EQ(list[2].text, "Go");
    EXPECT_EQ(list[2].rect, *ui.rectOf(caption));

    // An override sprite shows in place of the sprite.
    auto& picture = *pictured.entity().component<Picture>();
    picture.sprite.name = "menu_a";
    picture.overrideSprite.name = "menu_b";
    EXPECT_EQ(ui.drawList()[1].sprite, "menu_b");
}

TEST_F(UiPointer, DisabledComponentsAreNotShown) {
    Entity& box = placed("Box", canvas, {0, 0}, {300, 300});
    auto& panel = box.add<Panel>();
    auto& text = box.add<Label>();
    text.setText("Hello");
    EXPECT_EQ(ui.drawList().size(), 2u);
    panel.setEnabled(false);
    EXPECT_EQ(ui.hitTest(kCentre), nullptr);
    ASSERT_EQ(ui.drawList().size(), 1u);
    text.setEnabled(false);
    EXPECT_TRUE(ui.drawList().empty());
}

}  // namespace
}  // namespace cr::test
