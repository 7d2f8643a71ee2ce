// The app's display: a window when there is a screen to put it on, or the offscreen surface.
#include <cstdlib>

#include "platform/core/content_folder.h"
#include "platform/render/image.h"
#include "platform/render/render_system.h"

namespace cr {

namespace {
bool hasScreen() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

std::unique_ptr<render::Display> openAppDisplay(bool headless, int width, int height,
                                                float renderScale, std::string& error) {
    if (!headless && !hasScreen()) {
        error = "no display found; run with --headless to play without a window";
        return nullptr;
    }
    render::DisplayOptions options;
    options.width = width;
    options.height = height;
    options.headless = headless;
    // Offscreen frames are never shown, so waiting for a screen refresh would only slow them.
    options.vsync = !headless;
    options.gamepads = !headless;
    // Below full scale the 3D scene never touches the screen, so the screen needs no depth
    // buffer; on a software rasteriser the stretch onto it then takes the fast path.
    options.depthBuffer = renderScale >= 1.0f;
    std::string why;
    auto display = render::Display::open(options, &why);
    if (!display) {
        error = why + (headless ? "" : "; run with --headless to play without a window");
        return nullptr;
    }
    // The window's icon; without the file the window simply has the system's default one.
    if (!headless) {
        const auto icon =
            render::loadImageFile((contentFolder() / "icons" / "clearround.png").string(), nullptr);
        if (icon) display->setIcon(icon->pixels.data(), icon->width, icon->height);
    }
    return display;
}

}  // namespace cr
