// The UI's draw list on the real renderer, offscreen: the disabled look shows in the pixels, and
// a label's text lands centred in its rectangle.
#include <gtest/gtest.h>

#include <memory>

#include "../support/offscreen_display.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_painter.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Draws the widgets of a test world with a real renderer and hands the frame back as pixels. SetUp
// makes the display, renderer, font and canvas; a test then adds widgets, calls paint() and
// samples the image at points taken from ui.rectOf().
class UiPaint : public UiWorld {
  public:
    // Each step needs the one before it, and a failed ASSERT leaves SetUp at once, so the test
    // body is skipped but TearDown still runs.
    void SetUp() override {
        std::string error;
        display = test::openOffscreenDisplay(kWidth, kHeight, error);
        ASSERT_TRUE(display) << error;
        renderer = render::Renderer::create(*display, {}, &error);
        ASSERT_TRUE(renderer) << error;
        font = renderer->loadFont(defaultFontFile(), &error);
        ASSERT_TRUE(font.valid()) << error;
        // With the virtual screen as large as the drawable, ui.rectOf() gives positions that index
        // the image directly.
        ui.setVirtualScreen(display->drawableSize());
        canvas = &world.create("Canvas");
        canvas->add<Canvas>();
    }
    void TearDown() override {
        // The renderer was created on the display, so it goes first. Resetting a null pointer is
        // harmless after a SetUp that stopped early.
        renderer.reset();
        display.reset();
    }

    render::RgbImage paint() {
        render::FrameSetup setup;
        // Without sky, fog and shadows, on a black clear, whatever is not black came from the UI.
        setup.drawSky = false;
        setup.fog.enabled = false;
        setup.shadows.enabled = false;
        setup.clearColour = {0, 0, 0, 1};
        renderer->beginFrame(setup);
        UiPaintAssets assets;
        // Every font name resolves to the one loaded font.
        assets.font = [this](std::string_view) { return font; };
        paintUi(*renderer, ui.drawList(), assets);
        renderer->endFrame();
        return renderer->readScreen();
    }
    static glm::ivec3 pixel(const render::RgbImage& image, glm::vec2 at) {
        // Three bytes per pixel, rows without padding, fractions cut off: (160, 10) on a 320 wide
        // image starts at byte (10 * 320 + 160) * 3 = 10080. Nothing checks the range, so the
        // point must lie inside the image.
        const auto i = (std::size_t(at.y) * std::size_t(image.width) + std::size_t(at.x)) * 3;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }

    std::unique_ptr<render::Display> display;
    std::unique_ptr<render::Renderer> renderer;
    render::FontId font;
    Entity* canvas = nullptr;
};

TEST_F(UiPaint, ADisabledButtonIsDrawnGreyedAndDarker) {
    // Screen 320x180 is a quarter of the reference: reference sizes shrink by 4.
    PushButton& on = button("On", canvas, {-300, 0}, {400, 200});
    PushButton& off = button("Off", canvas, {300, 0}, {400, 200});
    on.color = off.color = {0.9f, 0.3f, 0.2f, 1.0f};
    off.setInteractable(false);
    const render::RgbImage image = paint();
    ASSERT_EQ(image.width, kWidth);
    const glm::ivec3 lit = pixel(image, ui.rectOf(on.entity())->centre());
    const glm::ivec3 greyed = pixel(image, ui.rectOf(off.entity())->centre());
    // The colour times 255: 0.9 gives 229.5, 0.3 gives 76.5 and 0.2 gives 51.
    EXPECT_NEAR(lit.x, 230, 3);
    EXPECT_NEAR(lit.y, 77, 3);
    EXPECT_NEAR(lit.z, 51, 3);
    EXPECT_NEAR(greyed.x, greyed.y, 2) << "grey, not red";
    EXPECT_NEAR(greyed.y, greyed.z, 2);
    EXPECT_GT(greyed.x, 10) << "but still visible";
    EXPECT_LT(greyed.x, lit.x / 2);
    // The buttons cover x 30..130 and 185..285, y 65..115, so this point misses both.
    EXPECT_EQ(pixel(image, {160, 10}), glm::ivec3(0)) << "nothing drawn outside the buttons";
}

TEST_F(UiPaint, LabelTextIsCentredInItsRectangle) {
    Entity& title = placed("Title", canvas, {0, 0}, {1200, 200});
    auto& label = title.add<Label>();
    label.setText("MMMM");
    label.fontSize = 120;
    const render::RgbImage image = paint();
    // The lit pixels' bounding box.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only pixels over half brightness count, which leaves out the faint edges of the
            // glyphs.
            if (pixel(image, glm::vec2(x, y)).x > 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // maxX keeps its starting -1 when no pixel is lit.
    ASSERT_GE(maxX, 0) << "no text drawn";
    const glm::vec2 centre = ui.rectOf(title)->centre();
    EXPECT_NEAR((minX + maxX) / 2.0f, centre.x, 3.0f);
    EXPECT_NEAR((minY + maxY) / 2.0f, centre.y, 6.0f);
    EXPECT_GT(maxX - minX, 40) << "30 pixel text, four wide letters";

    label.align = 0;  // left: the text starts at the rectangle's left edge
    const render::RgbImage left = paint();
    int firstLit = kWidth;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (pixel(left, glm::vec2(x, y)).x > 128) firstLit = std::min(firstLit, x);
        }
    }
    // The rectangle is 300 pixels wide around x = 160, so its left edge is at 10. Had nothing been
    // drawn, firstLit would still be 320 and fail here.
    EXPECT_NEAR(firstLit, ui.rectOf(title)->min.x, 4.0f);
}

}  // namespace
}  // namespace cr::test
