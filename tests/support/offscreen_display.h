#pragma once
// An offscreen display for pixel tests: SDL's offscreen driver, a real GL ES context, no vsync.
#include <memory>
#include <string>

#include "platform/render/display.h"

namespace cr::test {

inline std::unique_ptr<render::Display> openOffscreenDisplay(int width, int height,
                                                             std::string& error) {
    render::DisplayOptions options;
    options.width = width;
    options.height = height;
    options.headless = true;
    options.vsync = false;
    return render::Display::open(options, &error);
}

}  // namespace cr::test
