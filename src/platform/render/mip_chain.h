#pragma once
// Mipmap levels built on the CPU with a 2x2 box filter. Uploading ready levels avoids the GPU
// mipmap generation path, which on a software rasteriser first compiles a blit program and
// costs tens of milliseconds at start-up.
#include <cstdint>
#include <vector>

namespace cr::render {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels{};
};

// All levels down to 1x1, level 0 first (`texels` itself). `texels` holds width * height *
// channels bytes; odd sizes round down, and the last row or column of an odd level is left out
// of the level below it.
std::vector<MipLevel> buildMipChain(int width, int height, int channels,
                                    std::vector<std::uint8_t> texels);

// Uploads ready levels (level 0 first) into the bound GL_TEXTURE_2D.
void uploadMipLevels(unsigned internalFormat, unsigned format, const std::vector<MipLevel>& levels);

// Uploads `texels` with its full mip chain into the bound GL_TEXTURE_2D. `internalFormat` and
// `format` are GL enums (e.g. GL_RGBA8 / GL_RGBA) matching `channels`.
void uploadMipmapped(unsigned internalFormat, unsigned format, int width, int height, int channels,
                     const std::vector<std::uint8_t>& texels);

}  // namespace cr::render
