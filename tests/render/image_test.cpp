// Readback conversion, PNG encoding and decoding, and file writes that report failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <stb_image.h>

#include "platform/render/file_bytes.h"
#include "platform/render/image.h"

namespace cr::render {
namespace {

// Follows pixels from GL readback bytes to RGB, to PNG and back, and plain bytes to disk and back.
// The tests share no state. The readback conversion answers bad input with an empty image, while
// encoding, decoding and file access return a false result and take a string for the reason.
TEST(Image, ReadbackDropsAlphaAndPutsTheTopRowFirst) {
    // GL order: bottom row first. Bottom: red, green. Top: blue, white. Alpha varies.
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   10, 0,   255, 0,   20,
                                            0,   0, 255, 30, 255, 255, 255, 40};
    const RgbImage image = rgbFromBottomUpRgba(2, 2, rgba);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // Blue and white, the second row given, now come first, and each pixel's fourth byte (10, 20,
    // 30, 40) is gone.
    const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(image.pixels, expected);
    // A 2 by 2 RGBA image needs 16 bytes, so 15 are refused.
    EXPECT_TRUE(rgbFromBottomUpRgba(2, 2, std::vector<std::uint8_t>(15)).pixels.empty());
    EXPECT_TRUE(rgbFromBottomUpRgba(0, 2, {}).pixels.empty());
}

TEST(Image, PngRoundTripKeepsEveryPixel) {
    // Odd width, so rows are not a multiple of four bytes.
    RgbImage image{7, 5, {}};
    std::mt19937 random(42);
    for (int i = 0; i < 7 * 5 * 3; ++i)
        image.pixels.push_back(std::uint8_t(random()));
    std::string error;
    const auto png = encodePng(image, &error);
    ASSERT_TRUE(png) << error;
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');

    int w = 0, h = 0, channels = 0;
    // Decoding with stb_image directly checks the encoder without relying on decodeImage. The last
    // argument asks for three channels of output, while channels reports what the PNG itself
    // holds, so 3 there means no alpha was stored.
    stbi_uc* decoded = stbi_load_from_memory(png->data(), int(png->size()), &w, &h, &channels, 3);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + image.pixels.size()), image.pixels);
    stbi_image_free(decoded);

    // Our own decoder gives RGBA with full alpha.
    const auto rgba = decodeImage(*png, &error);
    ASSERT_TRUE(rgba) << error;
    EXPECT_EQ(rgba->pixels[3], 255);
    // Red of the second pixel: index 4 at four bytes a pixel, index 3 at three.
    EXPECT_EQ(rgba->pixels[4], image.pixels[3]);
}

TEST(Image, BrokenInputGivesAReasonNotACrash) {
    std::string error;
    EXPECT_FALSE(encodePng(RgbImage{}, &error));
    EXPECT_FALSE(error.empty());
    // 4 by 4 RGB needs 48 bytes; 10 are given.
    EXPECT_FALSE(encodePng(RgbImage{4, 4, std::vector<std::uint8_t>(10)}, &error));

    RgbImage image{4, 4, std::vector<std::uint8_t>(48, 200)};
    auto png = encodePng(image, &error);
    ASSERT_TRUE(png);
    png->resize(png->size() / 2);  // cut off mid-stream
    error.clear();
    EXPECT_FALSE(decodeImage(*png, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decodeImage(std::vector<std::uint8_t>{1, 2, 3}, &error));
    EXPECT_FALSE(decodeImage({}, &error));
    EXPECT_FALSE(loadImageFile("/nonexistent/sky.png", &error));
    EXPECT_NE(error.find("/nonexistent/sky.png"), std::string::npos);
}

TEST(FileBytes, WritesAndReadsBackAndReportsFailures) {
    const std::string path = ::testing::TempDir() + "cr_render_bytes.bin";
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 250, 255};
    std::string error;
    ASSERT_TRUE(writeFileBytes(path, bytes, &error)) << error;
    const auto back = readFileBytes(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, bytes);
    // Same path as before: the write must replace the five old bytes, or the read below would not
    // be empty.
    ASSERT_TRUE(writeFileBytes(path, {}, &error)) << "an empty file is fine";
    EXPECT_TRUE(readFileBytes(path, &error)->empty());
    std::remove(path.c_str());

    for (const std::string& bad :
         {std::string("/nonexistent/folder/shot.png"), ::testing::TempDir()}) {
        // Cleared so that the second path, a folder rather than a file, cannot pass on the first
        // one's message.
        error.clear();
        EXPECT_FALSE(writeFileBytes(bad, bytes, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
    EXPECT_FALSE(readFileBytes("/nonexistent/file", &error));
}

}  // namespace
}  // namespace cr::render
