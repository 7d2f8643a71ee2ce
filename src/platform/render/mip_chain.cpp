#include "platform/render/mip_chain.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace cr::render {

std::vector<MipLevel> buildMipChain(int width, int height, int channels,
                                    const std::vector<std::uint8_t>& texels) {
    std::vector<MipLevel> levels;
    if (width <= 0 || height <= 0 || channels <= 0 ||
        texels.size() != std::size_t(width) * std::size_t(height) * std::size_t(channels))
        return levels;
    levels.push_back({width, height, texels});
    const auto c = std::size_t(channels);
    while (levels.back().width > 1 || levels.back().height > 1) {
        const MipLevel& src = levels.back();
        MipLevel dst{std::max(src.width / 2, 1), std::max(src.height / 2, 1), {}};
        dst.texels.resize(std::size_t(dst.width) * std::size_t(dst.height) * c);
        for (int y = 0; y < dst.height; ++y) {
            const int y0 = std::min(y * 2, src.height - 1),
                      y1 = std::min(y * 2 + 1, src.height - 1);
            for (int x = 0; x < dst.width; ++x) {
                const int x0 = std::min(x * 2, src.width - 1),
                          x1 = std::min(x * 2 + 1, src.width - 1);
                auto at = [&](int sx, int sy) {
                    return &src.texels[(std::size_t(sy) * std::size_t(src.width) +
                                        std::size_t(sx)) *
                                       c];
                };
                const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *d = at(x0, y1),
                                   *e = at(x1, y1);
                std::uint8_t* out =
                    &dst.texels[(std::size_t(y) * std::size_t(dst.width) + std::size_t(x)) * c];
                for (std::size_t k = 0; k < c; ++k)
                    out[k] = std::uint8_t((unsigned(a[k]) + b[k] + d[k] + e[k] + 2) / 4);
            }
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internalFormat), levels[i].width,
                     levels[i].height, 0, format, GL_UNSIGNED_BYTE, levels[i].texels.data());
}

}  // namespace cr::render
