#pragma once
// CPU images: the screen readback format, PNG encoding and image decoding.
// Rows are stored top-down (the first row is the top of the picture).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cr::render {

// 24-bit RGB, 3 bytes per pixel, rows top-down with no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels{};
};

// 32-bit RGBA, 4 bytes per pixel, rows top-down with no padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels{};
};

// Converts a GL readback (RGBA rows bottom-up) to RGB rows top-down. `rgba` must hold
// width * height * 4 bytes; otherwise the result is empty.
RgbImage rgbFromBottomUpRgba(int width, int height, std::span<const std::uint8_t> rgba);

// PNG bytes of the image; nothing (with a reason) for an empty or inconsistent image.
std::optional<std::vector<std::uint8_t>> encodePng(const RgbImage& image, std::string* error);
std::optional<std::vector<std::uint8_t>> encodePng(const RgbaImage& image, std::string* error);

// Decodes PNG (or JPEG, BMP, TGA) bytes to RGBA. Broken data gives nothing and a reason.
std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> bytes, std::string* error);
// Reads and decodes an image file.
std::optional<RgbaImage> loadImageFile(const std::string& path, std::string* error);

}  // namespace cr::render
