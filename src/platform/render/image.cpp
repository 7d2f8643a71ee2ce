/*
 * Converts between raw pixel rows and encoded image bytes in memory, with stb doing the
 * compression and parsing. Both encodePng overloads share encode and differ only in the channel
 * count, while loadImageFile reads a file and passes its bytes to decodeImage. The optional
 * results are empty on failure, and a reason is written only if the caller passed a string for it.
 */
#include "platform/render/image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/render/file_bytes.h"

namespace cr::render {
namespace {

// stb may deliver the PNG in several pieces, so each is appended; context is the vector that
// encode passed in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::optional<std::vector<std::uint8_t>> encode(int width, int height, int channels,
                                                const std::vector<std::uint8_t>& pixels,
                                                std::string* error) {
    // The signs are tested first because a negative int would turn into a huge size_t. A 2 by 2
    // RGB image must hold exactly 12 bytes, or stb would read past the end.
    if (width <= 0 || height <= 0 ||
        pixels.size() != std::size_t(width) * std::size_t(height) * std::size_t(channels)) {
        if (error) *error = "image is empty or its pixel data does not match its size";
        return std::nullopt;
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, channels, pixels.data(),
                                width * channels)) {
        if (error) *error = "PNG encoding failed";
        return std::nullopt;
    }
    return png;
}

}  // namespace

RgbImage rgbFromBottomUpRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    RgbImage image;
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * std::size_t(height) * 3);
    // With height 3, output row 0 comes from source row 2. Stepping src by 4 and dst by 3 drops
    // the alpha.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src =
            rgba.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4;
        std::uint8_t* dst = image.pixels.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            src += 4;
            dst += 3;
        }
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> encodePng(const RgbImage& image, std::string* error) {
    return encode(image.width, image.height, 3, image.pixels, error);
}

std::optional<std::vector<std::uint8_t>> encodePng(const RgbaImage& image, std::string* error) {
    return encode(image.width, image.height, 4, image.pixels, error);
}

std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) {
        if (error) *error = "no image data";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file stores, so the buffer holds w * h * 4 bytes;
    // channels only receives the file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = std::string("cannot decode image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return image;
}

std::optional<RgbaImage> loadImageFile(const std::string& path, std::string* error) {
    auto bytes = readFileBytes(path, error);
    if (!bytes) return std::nullopt;
    std::string reason;
    // The reason goes to a local string first so that the path can be put in front of it.
    auto image = decodeImage(*bytes, &reason);
    if (!image && error) *error = path + ": " + reason;
    return image;
}

}  // namespace cr::render
