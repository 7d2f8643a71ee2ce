#pragma once
// Noise the sky shader reads from textures instead of computing per pixel, which is much
// cheaper on a software rasteriser. Both wrap seamlessly.
#include <cstdint>
#include <vector>

namespace cr::render {

// size x size texels, two bytes each: fractal value noise for cloud cover (first byte) and a
// finer one for cloud shading (second byte). Tiles in both directions. `size` is rounded up to
// a multiple of 32.
std::vector<std::uint8_t> makeCloudNoise(int size);

// width texels, two bytes each: the heights (0..255) of a far range of peaks (ridged noise) and
// a near range of hills all the way round the horizon. Wraps from the last texel to the first.
// `width` is rounded up to a multiple of 64.
std::vector<std::uint8_t> makeRidgeProfile(int width);

}  // namespace cr::render
