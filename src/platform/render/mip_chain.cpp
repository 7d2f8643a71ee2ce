/*
 * Turns one image into a chain of ever smaller copies and hands them to GL. buildMipChain makes
 * each level from the one before it with halve, so rounding carries on down the chain. Input whose
 * sizes and byte count disagree gives an empty chain, for which uploadMipLevels sets no image. A
 * level's index in the vector is its GL level number, so the order must stay largest first.
 */
#include "platform/render/mip_chain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace cr::render {

namespace {

// One level from the one above: each texel the rounded mean of its 2x2 block. `Channels` is a
// constant so the compiler turns the inner loop into vector code (the font's 1024x1024 atlas
// is made at start-up); 0 reads the count from `c`.
template <std::size_t Channels>
void halve(const MipLevel& src, MipLevel& dst, std::size_t c) {
    if constexpr (Channels > 0) c = Channels;
    const std::size_t srcRow = std::size_t(src.width) * c;
    // A column of one texel reads itself twice; elsewhere each output reads two columns.
    const std::size_t across = src.width > 1 ? c : 0;
    for (int y = 0; y < dst.height; ++y) {
        // Clamping matters only for a source one row high, where both pointers name row 0. A
        // source 5 high gives 2 output rows, which read rows 0 to 3.
        const std::uint8_t* upper =
            &src.texels[std::size_t(std::min(y * 2, src.height - 1)) * srcRow];
        const std::uint8_t* lower =
            &src.texels[std::size_t(std::min(y * 2 + 1, src.height - 1)) * srcRow];
        std::uint8_t* out = &dst.texels[std::size_t(y) * std::size_t(dst.width) * c];
        for (std::size_t i = 0; i < std::size_t(dst.width) * c; i += c) {
            // Offsets count bytes, not texels: with 4 channels, output texel 3 starts at 12 and
            // reads from 24 and 28.
            const std::size_t left = 2 * i;
            // Adding 2 before dividing rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1. Four times
            // 255 still gives 255, so the cast loses nothing.
            for (std::size_t k = 0; k < c; ++k)
                out[i + k] = std::uint8_t((unsigned(upper[left + k]) + upper[left + across + k] +
                                           lower[left + k] + lower[left + across + k] + 2) /
                                          4);
        }
    }
}

}  // namespace

std::vector<MipLevel> buildMipChain(int width, int height, int channels,
                                    std::vector<std::uint8_t> texels) {
    std::vector<MipLevel> levels;
    if (width <= 0 || height <= 0 || channels <= 0 ||
        texels.size() != std::size_t(width) * std::size_t(height) * std::size_t(channels))
        return levels;
    levels.push_back({width, height, std::move(texels)});
    const auto c = std::size_t(channels);
    while (levels.back().width > 1 || levels.back().height > 1) {
        // `src` points into `levels`, so it must not be used after the push_back below, which may
        // move the elements.
        const MipLevel& src = levels.back();
        // A 5x3 image goes to 2x1, then 1x1; the max keeps the shorter side from reaching 0.
        MipLevel dst{std::max(src.width / 2, 1), std::max(src.height / 2, 1), {}};
        dst.texels.resize(std::size_t(dst.width) * std::size_t(dst.height) * c);
        switch (c) {
            case 1:
                halve<1>(src, dst, c);
                break;
            case 2:
                halve<2>(src, dst, c);
                break;
            case 4:
                halve<4>(src, dst, c);
                break;
            default:
                halve<0>(src, dst, c);
                break;
        }
        levels.push_back(std::move(dst));
    }
    return levels;
}

void uploadMipmapped(unsigned internalFormat, unsigned format, int width, int height, int channels,
                     const std::vector<std::uint8_t>& texels) {
    uploadMipLevels(internalFormat, format, buildMipChain(width, height, channels, texels));
}

void uploadMipLevels(unsigned internalFormat, unsigned format,
                     const std::vector<MipLevel>& levels) {
    // Rows are packed without padding. At GL's default alignment of 4, a 6-byte row would be read
    // as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internalFormat), levels[i].width,
                     levels[i].height, 0, format, GL_UNSIGNED_BYTE, levels[i].texels.data());
}

}  // namespace cr::render
