// The user interface in a rendering world: the UI system draws over the RenderSystem's frame,
// with the render system's fonts and sprites, and lays out against its drawable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "../support/offscreen_display.h"
#include "platform/render/display.h"
#include "platform/render/image.h"
#include "platform/render/render_system.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;  // a quarter of the reference screen: reference sizes shrink by 4

// Reads the finished frame, after the RenderSystem ended it and before it is presented.
class ScreenGrab : public WorldSystem {
  public:
    explicit ScreenGrab(RenderSystem& rs) : rs_(rs) {}
    void phaseEnded(World&, FramePhase phase) override {
        if (phase == FramePhase::Render && rs_.frameReadable()) image = rs_.readScreen();
    }
    render::RgbImage image;

  private:
    RenderSystem& rs_;
};

// A content folder with the default font and one sprite: a solid blue 4x4 image.
class RenderContent {
  public:
    RenderContent() {
        // One folder per process: ctest runs the tests of this file in parallel processes.
        dir_ = std::filesystem::temp_directory_path() /
               ("cr_ui_render_content_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "fonts");
        std::filesystem::create_directories(dir_ / "sprites");
        std::filesystem::copy_file(defaultFontFile(), dir_ / "fonts" / "DejaVuSans.ttf");
        render::RgbaImage blue{4, 4, {}};
        for (int i = 0; i < 16; ++i)
            blue.pixels.insert(blue.pixels.end(), {0, 0, 255, 255});
        const auto png = render::encodePng(blue, nullptr);
        std::ofstream(dir_ / "sprites" / "blue.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
        registerRenderAssets(dir_);
    }
    ~RenderContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

  private:
    std::filesystem::path dir_;
};

class UiRendered : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        display = test::openOffscreenDisplay(kWidth, kHeight, error);
        ASSERT_TRUE(display) << error;
        bench = std::make_unique<Bench>(*display);
    }
    void TearDown() override {
        bench.reset();
        display.reset();
    }

    struct Bench : UiBench {
        explicit Bench(render::Display& display)
            : UiBench([&display](World& w) { return &installRenderer(w, display); }),
              grab(world.addSystem(std::make_unique<ScreenGrab>(*world.system<RenderSystem>()))) {}
        ScreenGrab& grab;
    };

    glm::ivec3 pixel(glm::vec2 at) const {
        const render::RgbImage& image = bench->grab.image;
        const auto i = (std::size_t(at.y) * std::size_t(image.width) + std::size_t(at.x)) * 3;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }

    RenderContent content;
    std::unique_ptr<render::Display> display;
    std::unique_ptr<Bench> bench;
};

TEST_F(UiRendered, WidgetsDrawOverTheFrameWithItsFontsAndSprites) {
    Bench& b = *bench;
    Entity& canvas = b.world.create("Canvas");
    canvas.add<Canvas>();
    PushButton& on = b.button("On", &canvas, {-400, -150}, {320, 160});
    PushButton& off = b.button("Off", &canvas, {0, -150}, {320, 160});
    on.color = off.color = {0.9f, 0.3f, 0.2f, 1.0f};
    off.setInteractable(false);
    Entity& icon = b.placed("Icon", &canvas, {400, -150}, {160, 160});
    icon.add<Picture>().sprite.name = "blue";
    Entity& title = b.placed("Title", &canvas, {0, 150}, {1200, 200});
    auto& label = title.add<Label>();
    label.setText("MMMM");
    label.fontSize = 120;
    label.color = {0, 1, 0, 1};
    Entity& hidden = b.placed("Hidden", &canvas, {-400, 150}, {200, 200});
    hidden.add<Panel>().color = {1, 1, 1, 1};
    hidden.setActive(false);

    EXPECT_EQ(b.ui.screenSize(), glm::vec2(kWidth, kHeight)) << "the drawable is the screen";
    b.world.runFrame(1.0 / 60.0);
    ASSERT_EQ(b.grab.image.width, kWidth);

    const glm::ivec3 lit = pixel(b.ui.rectOf(on.entity())->centre());
    const glm::ivec3 greyed = pixel(b.ui.rectOf(off.entity())->centre());
    EXPECT_NEAR(lit.x, 230, 3);
    EXPECT_NEAR(lit.y, 77, 3);
    EXPECT_NEAR(greyed.x, greyed.z, 2) << "the disabled button is grey";
    EXPECT_LT(greyed.x, lit.x / 2);
    EXPECT_EQ(pixel(b.ui.rectOf(icon)->centre()), glm::ivec3(0, 0, 255)) << "the sprite";
    EXPECT_EQ(pixel({40, 135}), glm::ivec3(0)) << "a hidden panel draws nothing";

    int green = 0;
    const UiRect text = *b.ui.rectOf(title);
    for (int y = int(text.min.y); y < int(text.max.y); ++y) {
        for (int x = int(text.min.x); x < int(text.max.x); ++x)
            green += pixel(glm::vec2(x, y)).y > 128 ? 1 : 0;
    }
    EXPECT_GT(green, 50) << "the label's text, in the default font";
}

TEST_F(UiRendered, PointerPositionsAreDrawablePixels) {
    Bench& b = *bench;
    Entity& canvas = b.world.create("Canvas");
    canvas.add<Canvas>();
    b.button("Play", &canvas, {400, 200}, {200, 100});  // centre (1040, 560) in reference pixels
    b.clickAt({260, 140});                              // the same point on the 320x180 drawable
    EXPECT_EQ(b.counter->clicks, 1);
    b.clickAt({1040, 560});  // reference pixels are off this small screen
    EXPECT_EQ(b.counter->clicks, 1);
}

}  // namespace
}  // namespace cr::test
