// The launch screen: what it reads from the content (and what it does without), where the plate
// goes, and the pixels it leaves on the screen.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/launch_screen.h"
#include "render_fixture.h"

namespace cr::render {
namespace {

namespace fs = std::filesystem;

// A content folder holding only the launch screen's file and, when given, its image.
fs::path contentWith(const std::string& name, const std::string& settings,
                     const std::vector<std::uint8_t>* image) {
    const fs::path folder = fs::temp_directory_path() / ("cr_launch_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "settings");
    fs::create_directories(folder / "sprites");
    if (!settings.empty()) std::ofstream(folder / kLaunchScreenFile) << settings;
    if (image) {
        std::ofstream out(folder / "sprites" / "plate.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(image->data()), std::streamsize(image->size()));
    }
    return folder;
}

std::vector<std::uint8_t> twoPixelPng() {
    const RgbaImage image{1, 2, {200, 10, 20, 255, 0, 0, 0, 0}};
    return *encodePng(image, nullptr);
}

TEST(LaunchScreen, ReadsWhatItCanAndSaysWhatItCannot) {
    const std::string good = R"({"colour": [0.2, 0.4, 0.6], "image": "sprites/plate.png"})";
    const std::vector<std::uint8_t> png = twoPixelPng();
    const std::vector<std::uint8_t> broken = {0x89, 'P', 'N', 'G', 1, 2, 3};
    struct Case {
        const char* name;
        std::string settings;
        const std::vector<std::uint8_t>* image;
        glm::vec3 colour;
        bool plate;
        const char* logged;  // a word the one log line holds; nullptr: nothing logged
    } cases[] = {
        {"whole", good, &png, {0.2f, 0.4f, 0.6f}, true, nullptr},
        {"no_image_file", good, nullptr, {0.2f, 0.4f, 0.6f}, false, "plate.png"},
        {"damaged_image", good, &broken, {0.2f, 0.4f, 0.6f}, false, "plate.png"},
        {"no_image_named",
         R"({"colour": [0.2, 0.4, 0.6]})",
         &png,
         {0.2f, 0.4f, 0.6f},
         false,
         "image"},
        {"bad_colour",
         R"({"colour": [0.2, "x"], "image": "sprites/plate.png"})",
         &png,
         {0, 0, 0},
         true,
         "colour"},
        {"no_settings", "", &png, {0, 0, 0}, false, "launch_screen.json"},
        {"damaged_settings", R"({"colour": [0.2, 0.4,)", &png, {0, 0, 0}, false, "JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = contentWith(c.name, c.settings, c.image);
        std::vector<std::string> log;
        const LaunchScreen launch =
            loadLaunchScreen(content, [&log](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(launch.colour, c.colour);
        EXPECT_EQ(launch.plate.has_value(), c.plate);
        if (c.logged) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
        } else {
            EXPECT_TRUE(log.empty()) << log[0];
        }
        fs::remove_all(content);
    }
}

// The captions over the plate: read when they are whole, each bad one left out with its own line,
// all of them left out (one line) without the plate's units to place them in.
TEST(LaunchScreen, CaptionsAreReadOneByOneAndNeedThePlatesUnits) {
    const std::vector<std::uint8_t> png = twoPixelPng();
    const std::string head = R"({"colour": [0.2, 0.4, 0.6], "image": "sprites/plate.png", )";
    const std::string title =
        R"({"text": "Clearround", "centre": [0, -16], "pixelSize": 72, "colour": [1, 1, 1]})";
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> texts;
        std::size_t logLines;
    } cases[] = {
        {"captions",
         head + R"("plateUnits": [760, 150], "texts": [)" + title + "]}",
         {"Clearround"},
         0},
        {"bad_caption_skipped",
         head + R"("plateUnits": [760, 150], "texts": [{"text": 5, "pixelSize": 9}, )" + title +
             R"(, {"text": "x", "pixelSize": -1}, {"text": "y", "pixelSize": 9, "centre": [1]}]})",
         {"Clearround"},
         3},
        {"no_units", head + R"("texts": [)" + title + "]}", {}, 1},
        {"zero_units", head + R"("plateUnits": [0, 150], "texts": [)" + title + "]}", {}, 1},
        {"texts_not_a_list", head + R"("plateUnits": [760, 150], "texts": 3})", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = contentWith(c.name, c.settings, &png);
        std::vector<std::string> log;
        const LaunchScreen launch =
            loadLaunchScreen(content, [&log](const std::string& line) { log.push_back(line); });
        std::vector<std::string> texts;
        for (const LaunchText& t : launch.texts)
            texts.push_back(t.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(log.size(), c.logLines);
        EXPECT_TRUE(launch.plate.has_value());
        fs::remove_all(content);
    }
}

// A caption is written in its colour where its glyphs are and nowhere else: an "I" on black is
// lit in a column about the plate's centre, the corners stay black, and a caption placed off the
// image touches nothing.
TEST(LaunchScreen, CaptionIsDrawnInItsColourAroundItsCentreOnly) {
    std::string problem;
    const std::optional<Font> font =
        Font::load(std::string(CR_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", &problem);
    ASSERT_TRUE(font) << problem;
    RgbaImage image{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 0)};
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    const RgbaImage black = image;
    drawTextOnImage(image, *font, "x", {-500.0f, 50.0f}, 40.0f, {1, 0, 0});
    EXPECT_EQ(image.pixels, black.pixels);

    drawTextOnImage(image, *font, "I", {100.0f, 50.0f}, 40.0f, {1.0f, 0.5f, 0.0f});
    auto at = [&image](int x, int y) { return &image.pixels[(std::size_t(y) * 200 + x) * 4]; };
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const std::uint8_t* p = at(x, y);
            if (p[0] == 0) continue;
            ++lit;
            EXPECT_NEAR(x, 100, 8) << "y " << y;
            EXPECT_NEAR(y, 50, 22) << "x " << x;
            EXPECT_NEAR(p[1], p[0] / 2, 1);  // the caption's orange, at any coverage
            EXPECT_EQ(p[2], 0);
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(at(100, 50)[0], 255);  // the middle of the stroke is fully covered
    EXPECT_EQ(at(0, 0)[0], 0);
    EXPECT_EQ(at(199, 99)[0], 0);
}

TEST(LaunchScreen, PlateIsCentredAndFitsTheScreenInBothDirections) {
    struct Case {
        glm::ivec2 plate, screen;
        int x, y, width, height;
    } cases[] = {
        {{608, 120}, {1280, 720}, 256, 284, 768, 152},  // landscape: 60% of the width
        {{608, 120}, {720, 1280}, 144, 597, 432, 85},   // portrait: the width still rules
        {{100, 100}, {1280, 720}, 532, 252, 216, 216},  // a square plate: 30% of the height
    };
    for (const Case& c : cases) {
        const PixelRect r = launchPlateRect(c.plate, c.screen);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.screen.x << "x" << c.screen.y;
    }
    EXPECT_EQ(launchPlateRect({0, 120}, {1280, 720}).width, 0);
    EXPECT_EQ(launchPlateRect({608, 120}, {0, 0}).width, 0);
}

TEST(LaunchScreen, FlattenedPlateIsOpaqueAndShowsTheColourWhereTransparent) {
    // Top texel opaque red, bottom one fully transparent.
    const RgbaImage plate{1, 2, {200, 10, 20, 255, 0, 0, 0, 0}};
    const RgbaImage same = flattenPlate(plate, {0.0f, 1.0f, 0.0f}, {1, 2});
    EXPECT_EQ(same.pixels, (std::vector<std::uint8_t>{200, 10, 20, 255, 0, 255, 0, 255}));

    // Scaled up, the blend between the two lends the edge no black from the transparent texel.
    const RgbaImage tall = flattenPlate(plate, {0.0f, 1.0f, 0.0f}, {1, 8});
    ASSERT_EQ(tall.pixels.size(), 8u * 4u);
    for (int row = 0; row < 8; ++row) {
        const std::uint8_t* p = &tall.pixels[std::size_t(row) * 4];
        SCOPED_TRACE(row);
        EXPECT_EQ(p[3], 255);
        // Each pixel lies on the line from the colour (0, 255, 0) to the red (200, 10, 20).
        const double red = p[0] / 200.0;
        EXPECT_NEAR(p[1], 255.0 - 245.0 * red, 1.5);
        EXPECT_NEAR(p[2], 20.0 * red, 1.5);
    }
    EXPECT_EQ(tall.pixels[0], 200);  // top row: the red
    EXPECT_EQ(tall.pixels[28], 0);   // bottom row: the colour

    EXPECT_TRUE(flattenPlate(RgbaImage{2, 2, {1, 2, 3}}, {}, {4, 4}).pixels.empty());
}

class LaunchScreenDrawing : public ::testing::Test {
  protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override {
        std::string error;
        display_ = testing::openTestDisplay(kWidth, kHeight, &error);
        ASSERT_TRUE(display_) << error;
    }

    // The back buffer's pixels, RGBA rows bottom-up.
    std::vector<std::uint8_t> readBack() const {
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static const std::uint8_t* at(const std::vector<std::uint8_t>& pixels, int x, int y) {
        return &pixels[(std::size_t(y) * kWidth + x) * 4];
    }

    std::unique_ptr<Display> display_;
};

TEST_F(LaunchScreenDrawing, ShipsThePlateOnTheColourAndFallsBackToTheColourAlone) {
    std::vector<std::string> log;
    LaunchScreen launch =
        loadLaunchScreen(CR_CONTENT_DIR, [&log](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(log.empty()) << log[0];
    ASSERT_TRUE(launch.plate);
    const std::uint8_t colour[3] = {std::uint8_t(std::lround(launch.colour.r * 255)),
                                    std::uint8_t(std::lround(launch.colour.g * 255)),
                                    std::uint8_t(std::lround(launch.colour.b * 255))};
    auto isColour = [&colour](const std::uint8_t* p) {
        return std::abs(p[0] - colour[0]) <= 1 && std::abs(p[1] - colour[1]) <= 1 &&
               std::abs(p[2] - colour[2]) <= 1;
    };

    const LaunchFrame frame = prepareLaunchFrame(launch, {kWidth, kHeight});
    drawLaunchFrame(frame);
    std::vector<std::uint8_t> shown = readBack();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const PixelRect& rect = frame.rect;
    const RgbaImage& flat = frame.plate;
    // Inside the plate's place: the flattened plate, pixel for pixel; outside it: the colour.
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = at(shown, x, y);
            const bool inside =
                x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
            if (!inside) {
                differing += !isColour(p);
                continue;
            }
            // The plate's rows are top-down, the screen's bottom-up.
            const int row = rect.y + rect.height - 1 - y;
            const std::uint8_t* q =
                &flat.pixels[(std::size_t(row) * flat.width + (x - rect.x)) * 4];
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(isColour(at(shown, kWidth / 2, kHeight / 2)));  // the plate is really there

    // No plate (the title art could not be loaded): the whole screen is the colour.
    launch.plate.reset();
    drawLaunchFrame(prepareLaunchFrame(launch, {kWidth, kHeight}));
    shown = readBack();
    differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += !isColour(at(shown, x, y));
    EXPECT_EQ(differing, 0);
}

// The captions are written from a font baked with only their glyphs, so that the launch frame is
// ready sooner. Where a caption is read from the atlas's full-size level (the usual screens) the
// plate is the one the full font gives (within a step of rounding); on a small screen, read from
// a smaller level whose texels average another neighbourhood, the same glyphs are drawn in the
// same places.
TEST(LaunchScreen, CaptionsFromTheirOwnGlyphsMatchTheFullFont) {
    std::vector<std::string> log;
    const LaunchScreen launch =
        loadLaunchScreen(CR_CONTENT_DIR, [&log](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(log.empty()) << log[0];
    ASSERT_FALSE(launch.texts.empty());
    std::string captions;
    for (const LaunchText& t : launch.texts)
        captions += t.text;
    const std::string path = std::string(CR_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";
    std::string problem;
    const std::optional<Font> full = Font::load(path, &problem);
    ASSERT_TRUE(full) << problem;
    const std::optional<Font> own = Font::load(path, &problem, kFontBakePixelSize, {captions});
    ASSERT_TRUE(own) << problem;
    EXPECT_LT(own->atlasWidth(), full->atlasWidth());
    EXPECT_TRUE(own->hasGlyph(U'C'));
    EXPECT_FALSE(own->hasGlyph(U'z'));  // in no caption
    struct Case {
        glm::ivec2 screen;
        int largestStep;  // between the two plates, per channel; -1: compare where captions are
    } cases[] = {{{1280, 720}, 1}, {{2400, 1080}, 1}, {{480, 320}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        const LaunchFrame bare = prepareLaunchFrame(launch, c.screen);
        const LaunchFrame expected = prepareLaunchFrame(launch, c.screen, &*full);
        const LaunchFrame frame = prepareLaunchFrame(launch, c.screen, &*own);
        ASSERT_EQ(frame.plate.pixels.size(), expected.plate.pixels.size());
        const std::vector<std::uint8_t>& a = expected.plate.pixels;
        const std::vector<std::uint8_t>& b = frame.plate.pixels;
        const std::vector<std::uint8_t>& plain = bare.plate.pixels;
        int largest = 0, captionOnlyInOne = 0, lit = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            largest = std::max(largest, std::abs(a[i] - b[i]));
            const bool inA = std::abs(a[i] - plain[i]) > 32, inB = std::abs(b[i] - plain[i]) > 32;
            lit += inA;
            captionOnlyInOne += (inA && b[i] == plain[i]) || (inB && a[i] == plain[i]);
        }
        EXPECT_GT(lit, 0);
        if (c.largestStep >= 0) {
            EXPECT_LE(largest, c.largestStep);
        }
        EXPECT_EQ(captionOnlyInOne, 0);
    }
}

}  // namespace
}  // namespace cr::render
