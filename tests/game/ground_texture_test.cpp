// The arena's sand and the grass are tiles repeated over the ground every few metres: where a
// tile meets the next one (its last column beside its first, its last row above its first) it
// must change no more than it does between any two neighbouring columns or rows inside it, or
// the ground shows a grid of seams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/image.h"

namespace game {
namespace {

struct Edges {
    double inside = 0.0;  // mean step between neighbouring lines within the tile
    double seam = 0.0;    // mean step from the last line back to the first
};

// Mean absolute difference of the colour channels between line a and line b, the lines being
// columns (`columns`) or rows.
double lineStep(const cr::render::RgbaImage& image, int a, int b, bool columns) {
    const int length = columns ? image.height : image.width;
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        const int pa = columns ? i * image.width + a : a * image.width + i;
        const int pb = columns ? i * image.width + b : b * image.width + i;
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(int(image.pixels[std::size_t(pa) * 4 + c]) -
                            int(image.pixels[std::size_t(pb) * 4 + c]));
        }
    }
    return sum / (3.0 * length);
}

Edges edges(const cr::render::RgbaImage& image, bool columns) {
    const int lines = columns ? image.width : image.height;
    Edges e;
    for (int k = 0; k + 1 < lines; ++k)
        e.inside += lineStep(image, k, k + 1, columns);
    e.inside /= lines - 1;
    e.seam = lineStep(image, lines - 1, 0, columns);
    return e;
}

class GroundTileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GroundTileTest, JoinsTheNextTileWithoutASeam) {
    std::string error;
    const std::string path = std::string(CR_CONTENT_DIR) + "/materials/" + GetParam() + ".png";
    const auto image = cr::render::loadImageFile(path, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_GE(image->width, 64);
    ASSERT_GE(image->height, 64);
    for (bool columns : {true, false}) {
        const Edges e = edges(*image, columns);
        // A flat tile would pass trivially; the point of the texture is its variation.
        EXPECT_GT(e.inside, 1.0) << (columns ? "columns" : "rows");
        EXPECT_LE(e.seam, 1.3 * e.inside) << (columns ? "columns" : "rows");
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, GroundTileTest, ::testing::Values("sand", "grass"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
}  // namespace game
