// The test ads as drawn: pixels read back from an offscreen GL context (SDL_VIDEODRIVER=offscreen).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "../support/offscreen_display.h"
#include "platform/adsdk/ad_host.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"

namespace cr {
namespace {

constexpr int kWidth = 320;  // a quarter of the 1280x720 reference
constexpr int kHeight = 180;
const glm::ivec3 kBlack{0, 0, 0};
const glm::ivec3 kYellow{255, 214, 26};
const glm::ivec3 kInterstitial{13, 84, 115};
const glm::ivec3 kRewarded{92, 33, 128};
const glm::ivec3 kWhite{255, 255, 255};
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Compares by the worst channel, not by a sum: {250, 214, 26} is 5 away from the yellow and
// passes, while 7 off in one channel alone fails at the default tolerance.
bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 6) {
    const glm::ivec3 d = glm::abs(a - b);
    return std::max({d.x, d.y, d.z}) <= tolerance;
}

// Fixture that draws real frames offscreen and reads them back. The ad network runs on the world's
// ticks without latency, so a test gets a loaded ad after one frame and never has to wait for real
// time.
class AdDrawTest : public ::testing::Test {
  protected:
    // The setup is here and not in a constructor because ASSERT returns from the function it
    // stands in, which a constructor does not allow.
    void SetUp() override {
        std::string error;
        display_ = test::openOffscreenDisplay(kWidth, kHeight, error);
        ASSERT_TRUE(display_) << error;
        renderer_ = render::Renderer::create(*display_, {}, &error);
        ASSERT_TRUE(renderer_) << error;
        world_.setLogToStderr(false);
        world_.trace().openInMemory();
        AdHostOptions hostOptions;
        hostOptions.clock = adsdk::NetworkClock::Ticks;
        adsdk::TestNetworkSettings settings;
        // Without latency the single runFrame() in show() and banner() is enough to have the load
        // answered.
        settings.latencySeconds = 0.0;
        host_ = &installAds(world_, settings, hostOptions);
        host_->network().initialise({});
        // The content folder is shared by the whole process, so it is remembered before a test's
        // ScratchContent changes it.
        savedContent_ = contentFolder();
    }
    // Runs after the test body's locals are gone, so a ScratchContent has already deleted its
    // folder when the old one is put back. The renderer is released before the display it was
    // created on.
    void TearDown() override {
        setContentFolder(savedContent_);
        renderer_.reset();
        display_.reset();
    }

    // One frame with only `draw` in it, over a black screen; the pixels read back.
    render::RgbImage frame(const std::function<void(render::Renderer&)>& draw) {
        render::FrameSetup setup;
        // Sky, fog and shadows are off so that untouched pixels stay exactly black; the tests
        // compare those with kBlack without a tolerance.
        setup.drawSky = false;
        setup.fog.enabled = false;
        setup.shadows.enabled = false;
        renderer_->beginFrame(setup);
        draw(*renderer_);
        renderer_->endFrame();
        return renderer_->readScreen();
    }
    render::RgbImage fullscreenFrame() {
        return frame([this](render::Renderer& r) { host_->drawFullscreen(r, {kWidth, kHeight}); });
    }
    render::RgbImage bannerFrame() {
        return frame([this](render::Renderer& r) { host_->drawBanner(r, {kWidth, kHeight}); });
    }

    // Pixels lie row by row, three bytes each: (20, 90) in a 320 wide image starts at (90 * 320 +
    // 20) * 3 = 86460. There is no range check, so x and y must lie inside the image.
    static glm::ivec3 pixel(const render::RgbImage& image, int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }
    // Pixels of the big "TEST AD" line's area that are in the marking yellow.
    static int yellowInTitle(const render::RgbImage& image) {
        // Counts over 200 x 36 = 7200 pixels. The tolerance of 40 also takes in pixels somewhat
        // off the pure yellow, such as blended letter edges.
        int n = 0;
        for (int y = 50; y < 86; ++y) {
            for (int x = 60; x < 260; ++x)
                n += near(pixel(image, x, y), kYellow, 40) ? 1 : 0;
        }
        return n;
    }

    // Leaves a full-screen ad of the given format open. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::shared_ptr<adsdk::FullscreenSlot> show(adsdk::AdFormat format) {
        std::shared_ptr<adsdk::FullscreenSlot> slot;
        if (format == adsdk::AdFormat::Rewarded) {
            slot = host_->network().createRewarded("test-rewarded-0001");
        } else {
            slot = host_->network().createInterstitial("test-interstitial-0001");
        }
        slot->load({});
        // The load's outcome is delivered inside a world frame, so one has to run between load()
        // and show().
        world_.runFrame(0.0625);
        EXPECT_TRUE(slot->isLoaded());
        slot->show();
        EXPECT_TRUE(host_->fullscreenOpen());
        return slot;
    }

    // Returns the banner loaded but not shown, so that a test can look at the screen before and
    // after its own show().
    std::shared_ptr<adsdk::BannerSlot> banner(adsdk::BannerAnchor anchor) {
        auto slot =
            host_->network().createBanner("test-banner-0001", adsdk::BannerSize::FullWidth, anchor);
        slot->load({});
        world_.runFrame(0.0625);
        return slot;
    }

    std::unique_ptr<render::Display> display_;
    std::unique_ptr<render::Renderer> renderer_;
    World world_;
    // Points at the host installed in world_, which SetUp() fills in; nothing here deletes it.
    AdHost* host_ = nullptr;
    std::filesystem::path savedContent_;
};

TEST_F(AdDrawTest, FullscreenAdCoversTheScreenInItsFormatsColourWithACloseButton) {
    if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no DejaVu font on this system";
    // Gives the host a font directly, so this test does not depend on what the content folder
    // holds.
    host_->setFont(renderer_->loadFont(kSystemFont));
    for (const auto& [format, colour] : {std::pair{adsdk::AdFormat::Interstitial, kInterstitial},
                                         std::pair{adsdk::AdFormat::Rewarded, kRewarded}}) {
        SCOPED_TRACE(adsdk::adFormatName(format));
        const auto slot = show(format);
        const render::RgbImage image = fullscreenFrame();
        ASSERT_EQ(image.width, kWidth);
        // Two opposite corners, each one pixel in from the edge, show that the frame reaches
        // around the full screen.
        EXPECT_TRUE(near(pixel(image, 1, 1), kYellow)) << "the frame marks it as a test ad";
        EXPECT_TRUE(near(pixel(image, kWidth - 2, kHeight - 2), kYellow));
        EXPECT_TRUE(near(pixel(image, 20, 90), colour));
        EXPECT_TRUE(near(pixel(image, 300, 160), colour));
        // The close button (18 px at this size, 5 px from the top-right corner): dark, with the
        // middle of its white cross at its centre.
        const glm::ivec3 button = pixel(image, 306, 7);
        // Only darker than the background is asked for, compared by channel sum: 212 for the
        // interstitial's colour, 253 for the rewarded one's. The point lies 2 px below the
        // button's top edge, above the cross.
        EXPECT_LT(button.x + button.y + button.z, colour.x + colour.y + colour.z);
        // The centre follows from the sizes: x = 320 - 5 - 9 = 306 and y = 5 + 9 = 14.
        EXPECT_TRUE(near(pixel(image, 306, 14), kWhite, 30));
        EXPECT_GT(yellowInTitle(image), 100) << "no TEST AD title";
        // Closes this round's ad so that the next format opens its own.
        host_->network().closeFullscreenAd();
    }
}

// Checks two separate reasons for a black screen: first no ad is open, then one is open but the
// screen size handed to the drawing is 0 x 0.
TEST_F(AdDrawTest, NothingIsDrawnWithoutAnOpenAdOrForAnEmptyScreen) {
    EXPECT_EQ(pixel(fullscreenFrame(), 20, 90), kBlack);
    const auto slot = show(adsdk::AdFormat::Interstitial);
    const render::RgbImage image = frame([this](render::Renderer& r) {
        host_->drawFullscreen(r, {0, 0});
    });
    EXPECT_EQ(pixel(image, 20, 90), kBlack);
}

// A content folder of its own, with or without the font, for the duration of a test.
class ScratchContent {
  public:
    // The flag becomes 0 or 1 at the end of the folder's name, so the two variants do not share a
    // folder.
    explicit ScratchContent(bool withFont)
        : folder_(std::filesystem::temp_directory_path() /
                  ("cr_ad_draw_content_" + std::to_string(withFont))) {
        // Clears what an interrupted run may have left; copy_file would otherwise fail on a font
        // that is already there.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "fonts");
        if (withFont) std::filesystem::copy_file(kSystemFont, folder_ / "fonts" / "DejaVuSans.ttf");
        setContentFolder(folder_);
    }
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    ~ScratchContent() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

  private:
    std::filesystem::path folder_;
};

TEST_F(AdDrawTest, TheHostLoadsTheContentsFontItself) {
    if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no DejaVu font on this system";
    // Set up before the first drawing, and without a setFont() call, so the host has to find a
    // font by itself.
    ScratchContent content(/*withFont=*/true);
    const auto slot = show(adsdk::AdFormat::Interstitial);
    EXPECT_GT(yellowInTitle(fullscreenFrame()), 100);
}

TEST_F(AdDrawTest, AMissingFontFallsBackToTheSystemFontAndIsReportedOnce) {
    if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no DejaVu font on this system";
    ScratchContent content(/*withFont=*/false);
    const auto slot = show(adsdk::AdFormat::Interstitial);
    // Three frames are drawn so that a warning given per frame would be counted three times below.
    for (int i = 0; i < 3; ++i) {
        const render::RgbImage image = fullscreenFrame();
        EXPECT_TRUE(near(pixel(image, 20, 90), kInterstitial));
        EXPECT_GT(yellowInTitle(image), 100) << "the title is drawn in the fallback font";
    }
    int warnings = 0;
    // Trace lines without a "value" field read as an empty string and add 0; each matching line
    // adds 1.
    for (const auto& line : world_.trace().lines())
        warnings += line.value("value", "").find("font for the test ads") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(AdDrawTest, BannerIsDrawnAtItsAnchorOnlyWhileShown) {
    auto bottom = banner(adsdk::BannerAnchor::Bottom);
    EXPECT_EQ(pixel(bannerFrame(), 5, 175), kBlack) << "loaded but not shown yet";
    bottom->show();
    render::RgbImage image = bannerFrame();
    // One point near each end of the strip shows that the banner spans the width; y = 160 below
    // lies above it and must stay black.
    EXPECT_TRUE(near(pixel(image, 5, 175), kYellow));
    EXPECT_TRUE(near(pixel(image, 314, 170), kYellow));
    EXPECT_EQ(pixel(image, 5, 160), kBlack);
    bottom->hide();
    EXPECT_EQ(pixel(bannerFrame(), 5, 175), kBlack);

    // The newest banner is the one drawn: a centred box of 80x12.5 px at this size.
    auto centre = banner(adsdk::BannerAnchor::Centre);
    centre->show();
    image = bannerFrame();
    // Centred on 320 x 180, the box runs from x = 120 to 200 and y = 83.75 to 96.25, so 122 is
    // just inside its left edge and 110 is outside.
    EXPECT_TRUE(near(pixel(image, 122, 90), kYellow));
    EXPECT_EQ(pixel(image, 110, 90), kBlack);
    EXPECT_EQ(pixel(image, 5, 175), kBlack);
}

}  // namespace
}  // namespace cr
