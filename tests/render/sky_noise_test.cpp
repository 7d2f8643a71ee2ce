// The sky's noise textures must wrap without a seam and span enough range for cloud cover and
// mountain heights to mean something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/sky_noise.h"

namespace cr::render {
namespace {

// Checks the sky's noise makers by reading back their raw bytes. For cloud noise and ridge profile
// alike, the largest step between neighbouring texels inside the texture bounds the step allowed
// where its ends meet, so the limit follows the noise and is no fixed number. The lowest and
// highest values seen then show that each channel has enough contrast. A last test covers the
// sizes asked for.
TEST(SkyNoise, CloudNoiseTilesWithoutASeam) {
    const int size = 64;
    const auto texels = makeCloudNoise(size);
    // Checked first because at() indexes without a bounds check: the last read for size 64 is (63
    // * 64 + 63) * 2 + 1 = 8191, the last of 8192 values.
    ASSERT_EQ(texels.size(), std::size_t(size * size * 2));
    auto at = [&](int x, int y, int channel) {
        return int(texels[(std::size_t(y) * size + std::size_t(x)) * 2 + std::size_t(channel)]);
    };
    for (int channel : {0, 1}) {
        int inner = 0, seam = 0, lo = 255, hi = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x + 1 < size; ++x) {
                // The second difference swaps the arguments, so y serves as the column and x as
                // the row; one loop covers steps in both directions.
                inner = std::max({inner, std::abs(at(x + 1, y, channel) - at(x, y, channel)),
                                  std::abs(at(y, x + 1, channel) - at(y, x, channel))});
                lo = std::min(lo, at(x, y, channel));
                hi = std::max(hi, at(x, y, channel));
            }
            seam = std::max({seam, std::abs(at(0, y, channel) - at(size - 1, y, channel)),
                             std::abs(at(y, 0, channel) - at(y, size - 1, channel))});
        }
        EXPECT_LE(seam, inner) << "channel " << channel;
        EXPECT_LT(lo, 70) << "channel " << channel;
        EXPECT_GT(hi, 185) << "channel " << channel;
    }
}

TEST(SkyNoise, RidgeProfileWrapsAroundTheCompass) {
    const int width = 256;
    const auto texels = makeRidgeProfile(width);
    ASSERT_EQ(texels.size(), std::size_t(width * 2));
    for (int channel : {0, 1}) {
        int inner = 0, lo = 255, hi = 0;
        for (int x = 0; x + 1 < width; ++x) {
            // Only a feeds lo and hi, so the last texel counts towards inner but not towards the
            // range.
            const int a = texels[std::size_t(x) * 2 + std::size_t(channel)];
            const int b = texels[std::size_t(x + 1) * 2 + std::size_t(channel)];
            inner = std::max(inner, std::abs(b - a));
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        const int seam = std::abs(int(texels[std::size_t(channel)]) -
                                  int(texels[std::size_t(width - 1) * 2 + std::size_t(channel)]));
        EXPECT_LE(seam, inner) << "channel " << channel;
        EXPECT_GT(hi - lo, 120) << "channel " << channel;
    }
}

TEST(SkyNoise, SizesRoundUpToWholeLatticeCells) {
    EXPECT_EQ(makeCloudNoise(40).size(), std::size_t(64 * 64 * 2));
    // A negative size still gives a usable 32 by 32 texture, not an empty one.
    EXPECT_EQ(makeCloudNoise(-5).size(), std::size_t(32 * 32 * 2));
    EXPECT_EQ(makeRidgeProfile(100).size(), std::size_t(128 * 2));
}

}  // namespace
}  // namespace cr::render
