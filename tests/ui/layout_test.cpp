#include <gtest/gtest.h>

#include "platform/ui/ui_layout.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

constexpr float kEps = 1e-3f;

void expectRect(const UiRect& got, const UiRect& want, const std::string& what) {
    EXPECT_NEAR(got.min.x, want.min.x, kEps) << what;
    EXPECT_NEAR(got.min.y, want.min.y, kEps) << what;
    EXPECT_NEAR(got.max.x, want.max.x, kEps) << what;
    EXPECT_NEAR(got.max.y, want.max.y, kEps) << what;
}

TEST(UiScale, FitTakesTheSmallerRatioAndHeightTheHeightRatio) {
    struct Case {
        glm::vec2 screen;
        float fit;
        float height;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, 1.0f},          // the reference screen
        {{1920, 1080}, 1.5f, 1.5f},         // same aspect, larger
        {{1024, 768}, 0.8f, 768.0f / 720},  // 4:3: narrower, so the width limits Fit
        {{2560, 720}, 1.0f, 1.0f},          // ultra-wide: the height limits both
        {{720, 1280}, 0.5625f, 1280.0f / 720},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(uiScale(c.screen, UiScaleMode::Fit), c.fit, kEps) << c.screen.x;
        EXPECT_NEAR(uiScale(c.screen, UiScaleMode::Height), c.height, kEps) << c.screen.x;
    }
    // A window shrunk to nothing never gives a zero or negative scale.
    EXPECT_GT(uiScale({0, 0}, UiScaleMode::Fit), 0.0f);
    EXPECT_GT(uiScale({-5, 100}, UiScaleMode::Height), 0.0f);
}

// Anchoring at 16:9 (1920x1080) and 4:3 (1024x768): corners stay in their corners, stretched bars
// span the screen, sizes scale with the mode.
TEST(PlaceRect, AnchorsPivotOffsetAndSizeAtTwoAspects) {
    const RectPlacement centred{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}};
    const RectPlacement topRight{{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 50}};
    const RectPlacement bottomBar{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}};
    const RectPlacement inset{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}};
    const float h43 = 768.0f / 720.0f;
    struct Case {
        const char* name;
        glm::vec2 screen;
        UiScaleMode mode;
        RectPlacement placement;
        UiRect want;
    };
    const Case cases[] = {
        {"centred 16:9", {1920, 1080}, UiScaleMode::Fit, centred, {{810, 465}, {1110, 615}}},
        {"centred 4:3 fit", {1024, 768}, UiScaleMode::Fit, centred, {{432, 344}, {592, 424}}},
        {"centred 4:3 height",
         {1024, 768},
         UiScaleMode::Height,
         centred,
         {{512 - 100 * h43, 384 - 50 * h43}, {512 + 100 * h43, 384 + 50 * h43}}},
        {"top right 16:9", {1920, 1080}, UiScaleMode::Fit, topRight, {{1740, 30}, {1890, 105}}},
        {"top right 4:3 fit", {1024, 768}, UiScaleMode::Fit, topRight, {{928, 16}, {1008, 56}}},
        {"top right 4:3 height",
         {1024, 768},
         UiScaleMode::Height,
         topRight,
         {{1024 - 120 * h43, 20 * h43}, {1024 - 20 * h43, 70 * h43}}},
        {"bottom bar 16:9", {1920, 1080}, UiScaleMode::Fit, bottomBar, {{0, 960}, {1920, 1080}}},
        {"bottom bar 4:3 fit", {1024, 768}, UiScaleMode::Fit, bottomBar, {{0, 704}, {1024, 768}}},
        {"inset 16:9", {1920, 1080}, UiScaleMode::Fit, inset, {{30, 30}, {1890, 1050}}},
        {"inset 4:3 fit", {1024, 768}, UiScaleMode::Fit, inset, {{16, 16}, {1008, 752}}},
    };
    for (const Case& c : cases) {
        const UiRect screen{{0, 0}, c.screen};
        expectRect(placeRect(screen, c.placement, uiScale(c.screen, c.mode)), c.want, c.name);
    }
}

TEST(PlaceRect, AShrinkingStretchNeverTurnsInsideOut) {
    const RectPlacement tooMuchInset{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-500, -500}};
    const UiRect r = placeRect({{0, 0}, {200, 100}}, tooMuchInset, 1.0f);
    EXPECT_EQ(r.size(), glm::vec2(0.0f));
    EXPECT_EQ(r.centre(), glm::vec2(100, 50));
}

// The UI system lays trees out: children in their parent's rectangle, an object without a
// ScreenRect back to the whole screen, the Canvas choosing the scale.
class UiLayout : public UiWorld {};

TEST_F(UiLayout, NestedRectanglesFollowTheirParentAndTheCanvasScaleMode) {
    ui.setVirtualScreen({1024, 768});
    Entity& canvas = world.create("Canvas");
    canvas.add<Canvas>().scaleMode = UiScaleMode::Height;
    Entity& window = placed("Window", &canvas, {0, 0}, {600, 300});
    window.add<Panel>();
    Entity& close = placed("Close", &window, {-10, 10}, {40, 40}, {1, 0});
    close.add<PushButton>();
    close.component<ScreenRect>()->pivot = {1, 0};
    Entity& group = world.create("Group", &window);  // no ScreenRect: its children use the screen
    Entity& corner = placed("Corner", &group, {0, 0}, {90, 90}, {0, 0});
    corner.component<ScreenRect>()->pivot = {0, 0};
    corner.add<Panel>();

    const float s = 768.0f / 720.0f;
    const UiRect windowRect{{512 - 300 * s, 384 - 150 * s}, {512 + 300 * s, 384 + 150 * s}};
    expectRect(*ui.rectOf(window), windowRect, "window");
    expectRect(*ui.rectOf(close),
               {{windowRect.max.x - 50 * s, windowRect.min.y + 10 * s},
                {windowRect.max.x - 10 * s, windowRect.min.y + 50 * s}},
               "close button in the window's top-right corner");
    expectRect(*ui.rectOf(corner), {{0, 0}, {90 * s, 90 * s}}, "corner of the screen");

    // The default (Fit) without a Canvas: the 4:3 screen's width limits the scale to 0.8.
    Entity& loose = placed("Loose", nullptr, {0, 0}, {100, 100});
    loose.add<Panel>();
    expectRect(*ui.rectOf(loose), {{472, 344}, {552, 424}}, "root without a canvas");

    window.setActive(false);
    EXPECT_FALSE(ui.rectOf(window));
    EXPECT_FALSE(ui.rectOf(close));
    EXPECT_TRUE(ui.rectOf(loose));
}

// The layout area: corners anchored to the screen move in by the safe area, the banner's strip
// along the bottom is taken off, and the reference layout scales to what is left.
TEST_F(UiLayout, CanvasesFillTheSafeAreaLessTheStripKeptClear) {
    ui.setVirtualScreen({1280, 720});
    Entity& canvas = world.create("Canvas");
    canvas.add<Canvas>();
    Entity& corner = placed("BottomRight", &canvas, {0, 0}, {100, 100}, {1, 1});
    corner.component<ScreenRect>()->pivot = {1, 1};
    corner.add<PushButton>();

    struct Case {
        const char* what;
        SafeArea safe;
        std::optional<UiRect> strip;
        UiRect area;
    };
    const Case cases[] = {
        {"whole screen", {}, std::nullopt, {{0, 0}, {1280, 720}}},
        {"cut-outs", {64, 0, 64, 36}, std::nullopt, {{64, 0}, {1216, 684}}},
        {"banner along the bottom", {}, UiRect{{0, 670}, {1280, 720}}, {{0, 0}, {1280, 670}}},
        {"banner along the top, inside cut-outs",
         {64, 20, 64, 0},
         UiRect{{64, 20}, {1216, 70}},
         {{64, 70}, {1216, 720}}},
        // A corner banner cannot be cut off; the layout check reports what lies under it.
        {"corner banner", {}, UiRect{{960, 670}, {1280, 720}}, {{0, 0}, {1280, 720}}},
    };
    for (const Case& c : cases) {
        ui.setSafeArea(c.safe);
        ui.setKeepClear([&c](glm::vec2) { return c.strip; });
        expectRect(ui.layoutArea(), c.area, c.what);
        const float s = std::min(c.area.size().x / 1280.0f, c.area.size().y / 720.0f);
        expectRect(*ui.rectOf(corner), {c.area.max - 100.0f * s, c.area.max}, c.what);
        EXPECT_EQ(ui.layoutProblems().empty(), std::string(c.what) != "corner banner") << c.what;
    }
}

// A panel spread over its whole canvas dims the whole screen, the banner's strip and the
// cut-outs included, while a card panel and the buttons keep to the layout area.
TEST_F(UiLayout, ABackdropPanelIsDrawnOverTheWholeScreen) {
    ui.setVirtualScreen({1280, 720});
    ui.setSafeArea({64, 0, 64, 0});
    ui.setKeepClear([](glm::vec2) { return UiRect{{64, 670}, {1216, 720}}; });
    Entity& canvas = world.create("Canvas");
    canvas.add<Canvas>();
    Entity& backdrop = world.create("Backdrop", &canvas);
    auto& stretched = backdrop.add<ScreenRect>();
    stretched.anchorMin = {0, 0};
    stretched.anchorMax = {1, 1};
    stretched.size = {0, 0};
    backdrop.add<Panel>().color = {0, 0, 0, 0.5f};
    Entity& card = placed("Card", &canvas, {0, 0}, {300, 200});
    card.add<Panel>();

    const UiRect area{{64, 0}, {1216, 670}};
    expectRect(*ui.rectOf(backdrop), area, "the backdrop's place");
    std::optional<UiRect> backdropDrawn, cardDrawn;
    for (const UiDrawCommand& c : ui.drawList()) {
        if (c.object.get() == &backdrop) backdropDrawn = c.rect;
        if (c.object.get() == &card) cardDrawn = c.rect;
    }
    ASSERT_TRUE(backdropDrawn && cardDrawn);
    expectRect(*backdropDrawn, {{0, 0}, {1280, 720}}, "the backdrop as drawn");
    expectRect(*cardDrawn, *ui.rectOf(card), "a card as drawn");
    EXPECT_LT(cardDrawn->size().x, 301.0f);
}

}  // namespace
}  // namespace cr::test
