// The 2D overlay: rectangles, textures with UV rectangles, rounded corners and text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render_fixture.h"

namespace cr::render::testing {
namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class OverlayTest : public RenderFixture {
  protected:
    RgbImage drawOverlay(const std::function<void()>& draw) {
        renderer_->beginFrame(plainSetup());
        draw();
        renderer_->endFrame();
        return renderer_->readScreen();
    }

    // The box around every pixel brighter than the black background; empty if none.
    struct Ink {
        int count = 0;
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };
    static Ink inkOf(const RgbImage& image) {
        Ink ink;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (pixel(image, x, y).g < 40) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
        return ink;
    }

    FontId loadFont() {
        std::string error;
        const FontId id = renderer_->loadFont(kFontPath, &error);
        EXPECT_TRUE(id.valid()) << error;
        return id;
    }
};

TEST_F(OverlayTest, FilledRectangleCoversExactlyItsPixels) {
    const RgbImage image = drawOverlay([&] {
        renderer_->drawRect({.position = {20, 30}, .size = {50, 10}, .colour = {1, 0.5f, 0, 1}});
    });
    const glm::ivec3 orange(255, 128, 0);
    EXPECT_EQ(pixel(image, 20, 30), orange);
    EXPECT_EQ(pixel(image, 69, 39), orange);
    EXPECT_EQ(pixel(image, 19, 30), glm::ivec3(0));
    EXPECT_EQ(pixel(image, 70, 35), glm::ivec3(0));
    EXPECT_EQ(pixel(image, 40, 40), glm::ivec3(0));
    EXPECT_EQ(pixel(image, 40, 29), glm::ivec3(0));
}

TEST_F(OverlayTest, LaterRectanglesBlendOverEarlierOnes) {
    const RgbImage image = drawOverlay([&] {
        renderer_->drawRect({.position = {0, 0}, .size = {100, 100}, .colour = {1, 0, 0, 1}});
        renderer_->drawRect({.position = {10, 10}, .size = {20, 20}, .colour = {0, 0, 1, 0.5f}});
    });
    EXPECT_LE(difference(pixel(image, 15, 15), {128, 0, 128}), 1);
    EXPECT_EQ(pixel(image, 50, 50), glm::ivec3(255, 0, 0));
}

TEST_F(OverlayTest, RoundedCornersCutTheCornerButKeepTheEdges) {
    const RgbImage image = drawOverlay([&] {
        renderer_->drawRect({.position = {20, 20}, .size = {60, 40}, .cornerRadius = 12});
    });
    EXPECT_EQ(pixel(image, 20, 20), glm::ivec3(0)) << "corner pixel is outside the rounding";
    EXPECT_EQ(pixel(image, 79, 59), glm::ivec3(0));
    EXPECT_EQ(pixel(image, 20, 40), glm::ivec3(255)) << "middle of the left edge";
    EXPECT_EQ(pixel(image, 50, 20), glm::ivec3(255)) << "middle of the top edge";
    EXPECT_EQ(pixel(image, 50, 40), glm::ivec3(255));
}

// A large rounded quad is drawn in bands of rows, each a middle without the rim's distance and two
// rim pieces with it, cut short off the corners: every pixel of it must be blended exactly once (a
// half-transparent white reads 128 everywhere inside, on the seams between the pieces too: 191
// where a pixel was drawn twice, 0 where none was), the smoothed edge must be whole where the
// slabs were cut, and the corners must stay cut, also for a circle off the pixel grid.
TEST_F(OverlayTest, LargeRoundedQuadsBlendEachPixelOnceAndKeepTheirCorners) {
    struct Case {
        const char* what;
        glm::vec2 position, size;
        float radius;
    } cases[] = {{"rounded box", {4, 4}, {150, 100}, 24},
                 {"circle", {20, 4}, {112, 112}, 56},
                 {"circle off the pixel grid", {10.3f, 6.6f}, {101.5f, 101.5f}, 50.75f},
                 {"tall box, round ends", {40, 2}, {50, 114}, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbImage image = drawOverlay([&] {
            renderer_->drawRect({.position = c.position,
                                 .size = c.size,
                                 .colour = {1, 1, 1, 0.5f},
                                 .cornerRadius = c.radius});
        });
        const glm::vec2 centre = c.position + c.size * 0.5f;
        const glm::vec2 half = c.size * 0.5f;
        int inside = 0;
        for (int y = int(c.position.y); y < int(c.position.y + c.size.y); ++y) {
            for (int x = int(c.position.x); x < int(c.position.x + c.size.x); ++x) {
                // Distance of the pixel's centre inside the rounded outline, as the shader has it.
                const glm::vec2 q =
                    glm::abs(glm::vec2(x + 0.5f, y + 0.5f) - centre) - half + c.radius;
                const float dist =
                    glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - c.radius;
                const int r = pixel(image, x, y).r;
                if (dist < -1.0f) {
                    ++inside;
                    ASSERT_LE(std::abs(r - 128), 1) << x << "," << y;
                } else if (dist > 1.0f) {
                    ASSERT_EQ(r, 0) << x << "," << y;
                } else {
                    // The smoothed rim, drawn once, with its distance: nowhere left out where the
                    // slabs were cut, and no pixel of it drawn as a fully covered middle.
                    // (A pixel whose centre is outside the quad is not drawn at all; the margin is
                    // for the 8-bit blend and the shader's medium precision.)
                    const glm::vec2 p(x + 0.5f, y + 0.5f), end = c.position + c.size;
                    const bool inQuad =
                        p.x >= c.position.x && p.y >= c.position.y && p.x < end.x && p.y < end.y;
                    const float expected =
                        inQuad ? 255.0f * 0.5f * std::clamp(0.5f - dist, 0.0f, 1.0f) : 0.0f;
                    ASSERT_LE(std::abs(float(r) - expected), 6.0f) << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, int(c.size.x * c.size.y * 0.7f));
    }
}

TEST_F(OverlayTest, TextureAndUvRectangleSelectTheRightPartOfTheImage) {
    // 2x2: red green / blue white, top row first.
    const RgbaImage quad{
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    TextureOptions crisp;
    crisp.smooth = false;
    crisp.mipmaps = false;
    crisp.repeat = false;
    std::string error;
    const TextureId texture = renderer_->createTexture(quad, crisp, &error);
    ASSERT_TRUE(texture.valid()) << error;
    const RgbImage image = drawOverlay([&] {
        renderer_->drawRect({.position = {0, 0}, .size = {40, 40}, .texture = texture});
        renderer_->drawRect({.position = {60, 0},
                             .size = {20, 20},
                             .texture = texture,
                             .uvRect = {0.5f, 0, 1, 0.5f}});
        // Colour multiplies the texture.
        renderer_->drawRect({.position = {100, 0},
                             .size = {20, 20},
                             .colour = {0.5f, 0.5f, 0.5f, 1},
                             .texture = texture,
                             .uvRect = {0.5f, 0.5f, 1, 1}});
    });
    EXPECT_EQ(pixel(image, 5, 5), glm::ivec3(255, 0, 0));
    EXPECT_EQ(pixel(image, 35, 5), glm::ivec3(0, 255, 0));
    EXPECT_EQ(pixel(image, 5, 35), glm::ivec3(0, 0, 255));
    EXPECT_EQ(pixel(image, 35, 35), glm::ivec3(255, 255, 255));
    for (int x : {61, 70, 78})
        EXPECT_EQ(pixel(image, x, 10), glm::ivec3(0, 255, 0));
    EXPECT_LE(difference(pixel(image, 110, 10), {128, 128, 128}), 1);
}

// Plain and textured quads, rounded or square, take different programs; mixed in one frame
// each must keep its own look whatever was drawn before it.
TEST_F(OverlayTest, MixedQuadsEachKeepTheirTextureAndCorners) {
    const RgbaImage yellow{1, 1, {255, 255, 0, 255}};
    TextureOptions crisp;
    crisp.smooth = false;
    crisp.mipmaps = false;
    std::string error;
    const TextureId texture = renderer_->createTexture(yellow, crisp, &error);
    ASSERT_TRUE(texture.valid()) << error;
    struct Case {
        const char* what;
        bool textured;
        float radius;
    };
    const Case cases[] = {{"plain, rounded", false, 8},
                          {"textured, square", true, 0},
                          {"textured, rounded", true, 8},
                          {"plain, square", false, 0},
                          {"textured, rounded again", true, 8}};
    const RgbImage image = drawOverlay([&] {
        float x = 10;
        for (const Case& c : cases) {
            renderer_->drawRect({.position = {x, 10},
                                 .size = {28, 28},
                                 .colour = {1, 0, 1, 1},
                                 .texture = c.textured ? texture : TextureId{},
                                 .cornerRadius = c.radius});
            x += 30;
        }
    });
    int x = 10;
    for (const Case& c : cases) {
        // Magenta alone, or magenta times the yellow texture (red) where it is textured.
        const glm::ivec3 inside = c.textured ? glm::ivec3(255, 0, 0) : glm::ivec3(255, 0, 255);
        const glm::ivec3 corner = c.radius > 0 ? glm::ivec3(0) : inside;
        EXPECT_EQ(pixel(image, x + 14, 24), inside) << c.what;
        EXPECT_EQ(pixel(image, x, 10), corner) << c.what << ": corner";
        x += 30;
    }
}

TEST_F(OverlayTest, TextPutsInkInsideItsMeasuredBox) {
    const FontId font = loadFont();
    const TextStyle style{font, 24, {1, 1, 1, 1}};
    const glm::vec2 size = renderer_->measureText("Hello", style);
    const RgbImage image = drawOverlay([&] { renderer_->drawText("Hello", {10, 20}, style); });
    const Ink ink = inkOf(image);
    ASSERT_GT(ink.count, 80);
    EXPECT_GE(ink.minX, 10);
    EXPECT_LE(ink.minX, 14);  // 'H' starts close to the pen
    EXPECT_LE(ink.maxX, 10 + int(size.x) + 1);
    EXPECT_GT(ink.maxX, 10 + int(size.x) - 6);
    EXPECT_GE(ink.minY, 20);
    EXPECT_LE(ink.maxY, 20 + int(size.y));
    // Cap height of 'H' is most of the ascent: ink spans more than half the line.
    EXPECT_GT(ink.maxY - ink.minY, int(size.y / 2));
}

TEST_F(OverlayTest, AlignmentPlacesTheLineAroundTheAnchor) {
    const FontId font = loadFont();
    TextStyle style{font, 20, {1, 1, 1, 1}, TextAlign::Right};
    const float width = renderer_->measureText("Score 42", style).x;
    const Ink right = inkOf(drawOverlay([&] {
        renderer_->drawText("Score 42", {150, 10}, style);
    }));
    EXPECT_LE(right.maxX, 150);
    EXPECT_GT(right.maxX, 143);
    EXPECT_NEAR(right.minX, 150 - width, 3);

    style.align = TextAlign::Centre;
    const Ink centre = inkOf(drawOverlay([&] {
        renderer_->drawText("Score 42", {80, 10}, style);
    }));
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 80.0, 3.0);
}

TEST_F(OverlayTest, MissingCharactersDrawAsAHollowBox) {
    const FontId font = loadFont();
    const Font* f = renderer_->font(font);
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->hasGlyph(U'\u4E2D'));
    const TextStyle style{font, 40, {1, 1, 1, 1}};
    const RgbImage image = drawOverlay([&] {
        renderer_->drawText("\xE4\xB8\xAD", {20, 20}, style);
    });
    const Ink ink = inkOf(image);
    ASSERT_GT(ink.count, 40);
    const int midX = (ink.minX + ink.maxX) / 2, midY = (ink.minY + ink.maxY) / 2;
    EXPECT_EQ(pixel(image, midX, midY), glm::ivec3(0)) << "the box is hollow";
    EXPECT_EQ(pixel(image, ink.minX, midY), glm::ivec3(255)) << "left side of the box";
}

TEST_F(OverlayTest, UnknownFontDrawsNothingAndMeasuresZero) {
    const TextStyle style{FontId{77}, 24, {1, 1, 1, 1}};
    EXPECT_EQ(renderer_->measureText("Hello", style), glm::vec2(0));
    const Ink ink = inkOf(drawOverlay([&] { renderer_->drawText("Hello", {10, 10}, style); }));
    EXPECT_EQ(ink.count, 0);
    EXPECT_FALSE(warnings_.empty());
}

}  // namespace
}  // namespace cr::render::testing
