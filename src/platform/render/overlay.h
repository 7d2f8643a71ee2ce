#pragma once
// What the 2D overlay draws over the 3D scene: rectangles (plain, textured, rounded) and text,
// in screen pixels with the origin at the top-left and y down. Drawn in submission order.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/font.h"
#include "platform/render/handle.h"

namespace cr::render {

struct OverlayRect {
    glm::vec2 position{0.0f};  // top-left corner, pixels
    glm::vec2 size{0.0f};
    glm::vec4 colour{1.0f};                    // multiplies the texture
    TextureId texture{};                       // none: a plain colour
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1; v = 0 is the image's top row
    float cornerRadius = 0.0f;                 // pixels; clamped to half the shorter side
};

struct TextStyle {
    FontId font{};
    float pixelSize = 24.0f;
    glm::vec4 colour{1.0f};
    TextAlign align = TextAlign::Left;
};

}  // namespace cr::render
