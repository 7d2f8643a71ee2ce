#pragma once
// Draws the procedural sky at the far plane, after the opaque scene, so only pixels nothing else
// covered pay for it, and only over the part of the screen above where it turns into its flat
// ground colour (`skyRegion`): the frame is cleared to that colour (`clearColour`). Cloud and
// mountain noise come from small textures made once at start-up. The clouds and the mountains are
// parts of the program only when the style has them (a software rasteriser pays for a branch it
// skips). Internal to the renderer.
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/gl_objects.h"
#include "platform/render/shader.h"
#include "platform/render/sky.h"

namespace cr::render {

class SkyPass {
  public:
    static std::optional<SkyPass> create(std::string* error);
    // The sky's colour far enough below the horizon, where it is not drawn.
    static glm::vec3 clearColour(const SkyStyle& style) { return style.groundColour; }
    // `view` and `projection` are the camera's; only the view's rotation is used. Returns the
    // triangles drawn: none when no part of the sky is in view.
    int draw(const SkyStyle& style, const glm::mat4& view, const glm::mat4& projection,
             float timeSeconds);

  private:
    struct Uniforms {
        int inverseViewProjection, corners, zenith, horizon, ground, sunDirection, sunColour,
            sunEdge, cloudAmount, cloudColour, haze, time, mountainHeight, mountainColour;
    };
    // A program per combination of clouds (bit 0) and mountains (bit 1).
    static constexpr int kVariants = 4;
    struct Variant {
        ShaderProgram program;
        Uniforms u;
    };
    SkyPass() = default;

    // The sine of the elevation below which the sky's colour is its ground colour alone: the
    // shader's blend into it is complete 0.15 below the horizon (of a unit ray's rise).
    static constexpr float kFlatBelow = -0.16f;

    // Texture units of the noise, clear of the units the scene pass uses.
    static constexpr int kCloudUnit = 2;
    static constexpr int kRidgeUnit = 3;

    std::vector<Variant> variants_;
    GlVertexArray vao_;
    GlTexture clouds_;
    GlTexture ridges_;
};

}  // namespace cr::render
