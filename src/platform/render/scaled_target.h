#pragma once
// The smaller colour and depth target the 3D scene is drawn into at a render scale below 1, then
// stretched over the screen with filtering. Pixel shading is what a frame costs on a phone's GPU
// (and on a software rasteriser), so drawing 0.7 of the width and height shades half the pixels;
// the 2D overlay is drawn afterwards straight onto the screen, at full sharpness.
// Internal to the render library; used with the renderer's GL context current.
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/render/gl_objects.h"

namespace cr::render {

class ScaledTarget {
  public:
    // Draws from now on go to a target of `size` pixels, made (or remade) when the size
    // changed. False, with the screen still bound, when the driver cannot make one.
    bool bind(glm::ivec2 size);
    // Stretches what was drawn over the screen (`screen` pixels) and binds the screen.
    void showOnScreen(glm::ivec2 screen) const;
    // Bytes of the colour and depth buffers (0 before the first use).
    std::int64_t bytes() const;

  private:
    GlFramebuffer framebuffer_;
    GlRenderbuffer colour_;
    GlRenderbuffer depth_;
    glm::ivec2 size_{0};
    bool broken_ = false;  // the driver refused once: draw straight to the screen from then on
};

}  // namespace cr::render
