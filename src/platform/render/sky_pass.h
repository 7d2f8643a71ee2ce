#pragma once
// Draws the procedural sky as one full-screen triangle at the far plane, after the opaque scene,
// so only pixels nothing else covered pay for it. Cloud and mountain noise come from small
// textures made once at start-up. The clouds and the mountains are parts of the program only
// when the style has them (a software rasteriser pays for a branch it skips). Internal to the
// renderer.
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
    // `view` and `projection` are the camera's; only the view's rotation is used.
    void draw(const SkyStyle& style, const glm::mat4& view, const glm::mat4& projection,
              float timeSeconds);

  private:
    struct Uniforms {
        int inverseViewProjection, zenith, horizon, ground, sunDirection, sunColour, sunEdge,
            cloudAmount, cloudColour, haze, time, mountainHeight, mountainColour;
    };
    // A program per combination of clouds (bit 0) and mountains (bit 1).
    static constexpr int kVariants = 4;
    struct Variant {
        ShaderProgram program;
        Uniforms u;
    };
    SkyPass() = default;

    // Texture units of the noise, clear of the units the scene pass uses.
    static constexpr int kCloudUnit = 2;
    static constexpr int kRidgeUnit = 3;

    std::vector<Variant> variants_;
    GlVertexArray vao_;
    GlTexture clouds_;
    GlTexture ridges_;
};

}  // namespace cr::render
