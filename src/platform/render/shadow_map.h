#pragma once
// A depth map rendered from the sun over a square around a focus point, sampled with hardware
// depth comparison and linear filtering for soft-ish edges. Internal to the renderer.
#include <optional>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_objects.h"

namespace cr::render {

// Light view-projection for a sun travelling along `lightDirection`, covering a square of
// 2*radius around `focus`, snapped to whole texels so the shadow edges do not crawl as the
// focus moves.
glm::mat4 shadowViewProjection(glm::vec3 lightDirection, glm::vec3 focus, float radius,
                               int mapSize);

class ShadowMap {
  public:
    static std::optional<ShadowMap> create(int size, std::string* error);
    int size() const { return size_; }
    GLuint depthTexture() const { return depth_.id(); }
    // Binds the map as the render target and clears it.
    void beginRender();

  private:
    ShadowMap() = default;
    int size_ = 0;
    GlTexture depth_;
    GlFramebuffer framebuffer_;
};

}  // namespace cr::render
