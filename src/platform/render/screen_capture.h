#pragma once
// Reading back what was rendered: the screen's size and the pixels of a rectangle of it. Call
// readScreen from a routine waiting for the end of the frame, so the frame is complete.
#include <cstdint>
#include <span>
#include <string>

#include "platform/render/image.h"

namespace cr {

class World;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The rendered screen's size in pixels; 0 x 0 when nothing is rendered (--no-render).
ScreenSize screenSize(World& world);
// The rectangle (x, y, width, height) with (0, 0) at the top left, as 24-bit RGB rows top-down.
// False with a reason when nothing is rendered or the rectangle leaves the screen.
bool readScreen(World& world, int x, int y, int width, int height, render::RgbImage& out,
                std::string& error);

// Writes an encoded screen capture to `path` (replacing a file of that name) and records a
// `screenshot` trace event. False with a reason when the file cannot be written.
bool saveScreenFile(World& world, const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error);
// True when something already has this name (a file, a folder, even a dangling link), so that a
// capture can take another name instead of replacing it.
bool screenFileExists(const std::string& path);

}  // namespace cr
