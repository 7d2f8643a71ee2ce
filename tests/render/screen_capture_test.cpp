// Reading the rendered screen back at the end of a frame, saving a capture, frames outside the
// world's frames, and the app's display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/render/file_bytes.h"
#include "platform/render/image.h"
#include "world_fixture.h"

namespace cr::testing {
namespace {

// A yellow band over the left half of the top ten rows; the rest stays the clear colour.
class TopLeftBand : public WorldSystem {
  public:
    void render(World& world) override {
        render::OverlayRect rect;
        rect.size = {float(world.system<RenderSystem>()->drawableSize().x / 2), 10};
        rect.colour = {1, 1, 0, 1};
        world.system<RenderSystem>()->renderer().drawRect(rect);
    }
};

constexpr glm::ivec3 kYellow{255, 255, 0};
constexpr glm::ivec3 kBlack{0, 0, 0};

// Reads a rectangle at the end of the frame it is asked in.
class RectGrabber : public Component {
  public:
    int x = 0, y = 0, w = 0, h = 0;
    bool ok = false;
    std::string error;
    render::RgbImage image;

  protected:
    void onFrame() override { startRoutine(grab()); }

  private:
    Routine grab() {
        co_await waitEndOfFrame();
        ok = readScreen(world(), x, y, w, h, image, error);
    }
};

class ScreenCaptureTest : public WorldRenderTest {
  protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        world().addSystem(std::make_unique<TopLeftBand>());
        rect_ = &world().create("RectGrabber").add<RectGrabber>();
    }
    RectGrabber& read(int x, int y, int w, int h) {
        rect_->x = x, rect_->y = y, rect_->w = w, rect_->h = h;
        rect_->ok = false;
        rect_->error.clear();
        rect_->image = {};
        world().runFrame(1.0 / 60.0);
        return *rect_;
    }
    RectGrabber* rect_ = nullptr;
};

TEST_F(ScreenCaptureTest, TheWholeScreenIsRgbRowsFromTheTop) {
    const ScreenSize size = screenSize(world());
    EXPECT_EQ(size.width, kWidth);
    EXPECT_EQ(size.height, kHeight);
    const RectGrabber& r = read(0, 0, kWidth, kHeight);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.image.width, kWidth);
    ASSERT_EQ(r.image.height, kHeight);
    EXPECT_EQ(r.image.pixels.size(), std::size_t(kWidth * kHeight * 3)) << "3 bytes a pixel";
    EXPECT_EQ(pixel(r.image, 0, 0), kYellow) << "the first row is the top of the screen";
    EXPECT_EQ(pixel(r.image, 0, kHeight - 1), kBlack);
    EXPECT_EQ(pixel(r.image, kWidth - 1, 0), kBlack);
}

TEST_F(ScreenCaptureTest, ARectangleIsCutAtItsPlace) {
    // Straddles the band's lower right corner: the band ends at x = 80 and y = 10.
    const RectGrabber& r = read(kWidth / 2 - 2, 8, 4, 4);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.image.width, 4);
    ASSERT_EQ(r.image.height, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inBand = x < 2 && y < 2;
            EXPECT_EQ(pixel(r.image, x, y), inBand ? kYellow : kBlack) << x << "," << y;
        }
    }
}

TEST_F(ScreenCaptureTest, RectanglesOffTheScreenAreRefused) {
    struct Case {
        int x, y, w, h;
    };
    for (const Case& c : {Case{kWidth - 1, 0, 2, 1}, Case{0, kHeight - 1, 1, 2}, Case{-1, 0, 1, 1},
                          Case{0, -1, 1, 1}, Case{0, 0, 0, 1}, Case{0, 0, 1, -1}}) {
        const RectGrabber& r = read(c.x, c.y, c.w, c.h);
        EXPECT_FALSE(r.ok) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_NE(r.error.find("not inside the 160x120 screen"), std::string::npos) << r.error;
    }
}

TEST_F(ScreenCaptureTest, ReadingOutsideTheEndOfTheFrameIsRefused) {
    world().runFrame(1.0 / 60.0);
    render::RgbImage image;
    std::string error;
    EXPECT_FALSE(readScreen(world(), 0, 0, 1, 1, image, error)) << "the frame was presented";
    EXPECT_NE(error.find("end of the frame"), std::string::npos) << error;

    World bare;  // --no-render: no RenderSystem
    const ScreenSize none = screenSize(bare);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_FALSE(readScreen(bare, 0, 0, 1, 1, image, error));
    EXPECT_NE(error.find("no renderer"), std::string::npos) << error;
}

TEST_F(ScreenCaptureTest, ASavedCaptureDecodesBackAndIsTraced) {
    const RectGrabber& r = read(0, 0, kWidth, kHeight);
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    const auto png = render::encodePng(r.image, &error);
    ASSERT_TRUE(png) << error;
    const std::string path = (content_ / "shot.png").string();
    ASSERT_TRUE(saveScreenFile(world(), path, *png, error)) << error;

    const auto decoded = render::loadImageFile(path, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    EXPECT_EQ(decoded->pixels[0], 255);
    EXPECT_EQ(decoded->pixels[2], 0) << "yellow at the top left";
    const std::size_t last = decoded->pixels.size() - 4;
    EXPECT_EQ(decoded->pixels[last], 0) << "black at the bottom right";

    int traced = 0;
    for (const auto& line : world().trace().lines()) {
        if (line.value("event", "") == "screenshot") {
            ++traced;
            EXPECT_EQ(line.value("path", ""), path);
        }
    }
    EXPECT_EQ(traced, 1);
}

TEST_F(ScreenCaptureTest, AnUnwritablePathFailsWithAReasonAndNoTrace) {
    writeText(content_ / "not_a_folder", "a file");
    const std::string path = (content_ / "not_a_folder" / "shot.png").string();
    const std::uint8_t bytes[] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(saveScreenFile(world(), path, bytes, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    for (const auto& line : world().trace().lines())
        EXPECT_NE(line.value("event", ""), "screenshot");
}

TEST_F(WorldRenderTest, ASuspendedFrameDrawsOnlyWhatItIsGiven) {
    knownScene();
    frame();
    glm::ivec2 seen{0};
    rs_->drawSuspended([&seen](render::Renderer& r, glm::ivec2 drawable) {
        seen = drawable;
        render::OverlayRect rect;
        rect.size = glm::vec2(drawable);
        r.drawRect(rect);
    });
    EXPECT_EQ(seen, glm::ivec2(kWidth, kHeight));
    EXPECT_EQ(rs_->lastStats().drawCalls, 1) << "the overlay alone: no sky, no scene";
    EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed) << "world frames go on after";
}

// Sets an environment variable for the life of the object, then puts it back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AppDisplay, AWindowNeedsADisplayAndOffscreenDoesNot) {
    ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    EXPECT_EQ(openAppDisplay(false, 320, 200, 1.0f, error), nullptr);
    EXPECT_EQ(error, "no display found; run with --headless to play without a window");

    error.clear();
    auto display = openAppDisplay(true, 320, 200, 1.0f, error);
    ASSERT_NE(display, nullptr) << error;
    EXPECT_EQ(display->drawableSize(), glm::ivec2(320, 200));
    display.reset();

    EXPECT_EQ(openAppDisplay(true, 0, 200, 1.0f, error), nullptr);
    EXPECT_NE(error.find("positive"), std::string::npos) << error;
}

}  // namespace
}  // namespace cr::testing
