// Where the test banner and the close button sit, for each anchor and screen size.
#include "platform/adsdk/ad_layout.h"

#include <gtest/gtest.h>

namespace cr::adsdk {
namespace {

// Checks where the test banner and the close button are placed, using plain calls with a screen
// size and no world or ad host. Expected banner boxes are written for 1280x720, where the layout
// scale is 1, and are then compared with larger and wider screens. The later tests cover the close
// button's bounds, screens with no area, and which edges of a box count as inside it.
struct BannerCase {
    BannerAnchor anchor;
    glm::vec2 position;  // at 1280x720
    glm::vec2 size;
};

TEST(AdLayoutTest, BannerSitsAtItsAnchorAndScalesWithTheScreen) {
    const BannerCase cases[] = {
        {BannerAnchor::Top, {0, 0}, {1280, 50}},
        {BannerAnchor::Bottom, {0, 670}, {1280, 50}},
        {BannerAnchor::TopLeft, {0, 0}, {320, 50}},
        {BannerAnchor::TopRight, {960, 0}, {320, 50}},
        {BannerAnchor::BottomLeft, {0, 670}, {320, 50}},
        {BannerAnchor::BottomRight, {960, 670}, {320, 50}},
        {BannerAnchor::Centre, {480, 335}, {320, 50}},
        {static_cast<BannerAnchor>(99), {480, 335}, {320, 50}},  // out of range: the centre
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const ScreenBox box = bannerBox(c.anchor, {1280, 720});
        EXPECT_EQ(box.position, c.position);
        EXPECT_EQ(box.size, c.size);
        // Twice the screen, twice everything.
        const ScreenBox big = bannerBox(c.anchor, {2560, 1440});
        EXPECT_EQ(big.position, c.position * 2.0f);
        EXPECT_EQ(big.size, c.size * 2.0f);
    }
}

// At 2560x720 the height still gives a scale of 1, so the strip stays 50 high at y = 720 - 50 =
// 670 while its width follows the screen. The corner banner keeps its 320 width and moves right to
// x = 2560 - 320 = 2240.
TEST(AdLayoutTest, AWideScreenScalesByItsHeightAndStripsSpanItsWidth) {
    const ScreenBox strip = bannerBox(BannerAnchor::Bottom, {2560, 720});
    EXPECT_EQ(strip.size, glm::vec2(2560, 50));
    EXPECT_EQ(strip.position, glm::vec2(0, 670));
    const ScreenBox corner = bannerBox(BannerAnchor::TopRight, {2560, 720});
    EXPECT_EQ(corner.size, glm::vec2(320, 50));
    EXPECT_EQ(corner.position, glm::vec2(2240, 0));
}

TEST(AdLayoutTest, CloseButtonIsInsideTheTopRightCorner) {
    for (const glm::ivec2 screen :
         {glm::ivec2(1280, 720), glm::ivec2(320, 480), glm::ivec2(3840, 1080)}) {
        SCOPED_TRACE(screen.x);
        const ScreenBox box = closeButtonBox(screen);
        ASSERT_FALSE(box.empty());
        EXPECT_FLOAT_EQ(box.size.x, box.size.y);
        EXPECT_GT(box.position.x, screen.x * 0.5f);
        EXPECT_GT(box.position.y, 0.0f);
        EXPECT_LT(box.position.x + box.size.x, static_cast<float>(screen.x));
        EXPECT_LT(box.position.y + box.size.y, screen.y * 0.5f);
    }
}

TEST(AdLayoutTest, EmptyScreensGiveEmptyBoxesThatContainNothing) {
    // One side of zero is enough to make the screen empty, so each side is tried alone before both
    // are negative.
    for (const glm::ivec2 screen : {glm::ivec2(0, 720), glm::ivec2(1280, 0), glm::ivec2(-5, -5)}) {
        EXPECT_EQ(layoutScale(screen), 0.0f);
        EXPECT_TRUE(bannerBox(BannerAnchor::Bottom, screen).empty());
        EXPECT_TRUE(closeButtonBox(screen).empty());
        EXPECT_FALSE(closeButtonBox(screen).contains({0, 0}));
    }
}

TEST(AdLayoutTest, ContainsIncludesTheTopLeftEdgeOnly) {
    // The box spans x from 10 to 40 and y from 20 to 60. The far edges belong to whatever lies
    // next to it, so x = 40 and y = 60 are outside.
    const ScreenBox box{{10, 20}, {30, 40}};
    EXPECT_TRUE(box.contains({10, 20}));
    EXPECT_TRUE(box.contains({39.9f, 59.9f}));
    EXPECT_FALSE(box.contains({40, 30}));
    EXPECT_FALSE(box.contains({20, 60}));
    EXPECT_FALSE(box.contains({9.9f, 30}));
}

}  // namespace
}  // namespace cr::adsdk
