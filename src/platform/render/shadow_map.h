#pragma once
// A depth map rendered from the sun over a square around a focus point, sampled with hardware
// depth comparison and linear filtering for soft-ish edges. Internal to the renderer.
//
// What stands still is drawn once into a second map, the cache, and copied into the sampled map
// each frame before what moves is drawn over it; the cache is drawn again only when the light's
// view or the set of static batches changes. So a frame pays for a copy and the few moving
// casters (the horses) instead of the whole course.
#include <cstdint>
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

// The focus moved to the nearest point of a square grid of `step` metres on the ground (x and z;
// y kept), so the light's view stays the same while the focus wanders within a cell. A map
// around it of radius + step still covers the square of `radius` around the focus itself.
glm::vec3 steadyShadowFocus(glm::vec3 focus, float step);

class ShadowMap {
  public:
    static std::optional<ShadowMap> create(int size, std::string* error);
    int size() const { return size_; }
    GLuint depthTexture() const { return depth_.id(); }
    // Binds the map as the render target and clears it.
    void beginRender();

    // Whether the cache holds the static casters seen through `lightViewProjection`, for the
    // static batches summed up by `staticsKey`.
    bool cacheHolds(const glm::mat4& lightViewProjection, std::uint64_t staticsKey) const;
    // Binds the cache as the render target and clears it; it holds those casters once drawn.
    void beginCacheRender(const glm::mat4& lightViewProjection, std::uint64_t staticsKey);
    // Copies the cache into the map and binds the map as the render target, to draw over.
    void beginRenderOverCache();
    // Texture bytes of the map and its cache (a depth texel takes four bytes with every driver
    // we know).
    std::int64_t bytes() const { return 2 * std::int64_t(size_) * size_ * 4; }

  private:
    ShadowMap() = default;
    // Binds `framebuffer` (the map's or the cache's) to draw depth into, cleared or not.
    void bindForDrawing(const GlFramebuffer& framebuffer, bool clear) const;
    int size_ = 0;
    GlTexture depth_;
    GlFramebuffer framebuffer_;
    GlTexture cacheDepth_;
    GlFramebuffer cacheFramebuffer_;
    std::optional<glm::mat4> cachedView_;  // none: the cache holds nothing yet
    std::uint64_t cachedStatics_ = 0;
};

}  // namespace cr::render
