/*
 * Cuts a rectangle out of the rendered frame and puts already encoded captures on disk. A read
 * fetches the whole screen from the world's render system and then copies the wanted rows, so a
 * small rectangle still costs a full readback. Without a render system the size is 0 x 0 and a
 * read fails with a reason.
 */
#include "platform/render/screen_capture.h"

#include <cstring>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/render/file_bytes.h"
#include "platform/render/render_system.h"

namespace cr {

ScreenSize screenSize(World& world) {
    const RenderSystem* rs = world.system<RenderSystem>();
    if (!rs) return {};
    const glm::ivec2 size = rs->drawableSize();
    return {size.x, size.y};
}

// `out` is replaced only on success; a failure leaves it as it was and fills `error`.
bool readScreen(World& world, int x, int y, int width, int height, render::RgbImage& out,
                std::string& error) {
    const RenderSystem* rs = world.system<RenderSystem>();
    if (!rs) {
        error = "nothing is rendered in this run (no renderer)";
        return false;
    }
    if (!rs->frameReadable()) {
        error = "the frame is not complete yet; read the screen at the end of the frame";
        return false;
    }
    const glm::ivec2 size = rs->drawableSize();
    // Subtracting avoids x + width, which could overflow. On a screen 800 wide, a width of 200
    // allows x up to 600; a width of 900 gives -100, which no x passes.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > size.x - width || y > size.y - height) {
        error = "the rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                std::to_string(width) + "x" + std::to_string(height) + " is not inside the " +
                std::to_string(size.x) + "x" + std::to_string(size.y) + " screen";
        return false;
    }
    const render::RgbImage whole = rs->readScreen();
    if (whole.width != size.x || whole.height != size.y) {
        error = "the screen could not be read back";
        return false;
    }
    render::RgbImage part;
    part.width = width;
    part.height = height;
    part.pixels.resize(std::size_t(width) * std::size_t(height) * 3);
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int row = 0; row < height; ++row) {
        // On a screen 800 wide, x 10, y 2 and row 1 start at byte (3 * 800 + 10) * 3 = 7230.
        const std::size_t from = (std::size_t(y + row) * std::size_t(size.x) + std::size_t(x)) * 3;
        std::memcpy(part.pixels.data() + std::size_t(row) * rowBytes, whole.pixels.data() + from,
                    rowBytes);
    }
    out = std::move(part);
    return true;
}

bool saveScreenFile(World& world, const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
    if (!render::writeFileBytes(path, bytes, &error)) return false;
    world.trace().write("screenshot", {{"path", path}});
    return true;
}

bool screenFileExists(const std::string& path) {
    // The error code keeps a failed lookup from throwing; a missing name gives a status for which
    // exists() is false.
    std::error_code ec;
    // symlink_status: a link counts by itself, whether or not its target exists.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace cr
