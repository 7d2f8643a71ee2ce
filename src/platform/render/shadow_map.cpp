/*
 * Builds the light's view-projection and manages two depth targets of equal size, one for sampling
 * and one that caches the static casters. A caller first asks cacheHolds; on a miss it calls
 * beginCacheRender and draws the statics. After that beginRenderOverCache copies their depth
 * across and leaves the sampled map bound for the moving casters, while beginRender is the route
 * that uses no cache. The cache is matched by exact matrix equality, so steadyShadowFocus, which
 * holds the focus still within a cell, is what lets it be reused.
 */
#include "platform/render/shadow_map.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace cr::render {

glm::mat4 shadowViewProjection(glm::vec3 lightDirection, glm::vec3 focus, float radius,
                               int mapSize) {
    // A near-zero direction falls back to straight down, because normalising it would give NaN.
    glm::vec3 dir =
        glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    radius = std::max(radius, 0.5f);
    // lookAt needs an up vector that is not parallel to the view, so a nearly vertical light uses
    // z instead of y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Depth range reaches well above the focus so tall objects near the edge still cast.
    const float depthReach = radius * 3.0f;
    glm::mat4 view = glm::lookAt(focus - dir * depthReach, focus, up);

    // Snap the focus to the texel grid in light space.
    const float texel = 2.0f * radius / float(std::max(mapSize, 1));
    const glm::vec4 centre = view * glm::vec4(focus, 1.0f);
    const glm::vec2 snapped = glm::floor(glm::vec2(centre) / texel) * texel;
    const glm::vec2 shift = snapped - glm::vec2(centre);
    view = glm::translate(glm::mat4(1.0f), glm::vec3(shift, 0.0f)) * view;

    // With radius 10 the eye sits 30 from the focus and the far plane at 50, so the range ends 20
    // beyond the focus.
    const glm::mat4 projection =
        glm::ortho(-radius, radius, -radius, radius, 0.1f, depthReach + radius * 2.0f);
    return projection * view;
}

namespace {

// A depth texture of `size` squared and a framebuffer that renders into it alone; false (and
// the error) when the driver cannot.
bool makeDepthTarget(int size, GlTexture& depth, GlFramebuffer& framebuffer, std::string* error) {
    depth = makeTexture();
    glBindTexture(GL_TEXTURE_2D, depth.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    setSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    // Sampling now returns a comparison result, not a depth. In OpenGL ES 3.0 a depth texture with
    // linear filtering is incomplete unless this mode is on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    framebuffer = makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error)
            *error = "shadow map framebuffer incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

}  // namespace

std::optional<ShadowMap> ShadowMap::create(int size, std::string* error) {
    ShadowMap map;
    map.size_ = size;
    if (!makeDepthTarget(size, map.depth_, map.framebuffer_, error) ||
        !makeDepthTarget(size, map.cacheDepth_, map.cacheFramebuffer_, error))
        return std::nullopt;
    return map;
}

void ShadowMap::bindForDrawing(const GlFramebuffer& framebuffer, bool clear) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    glViewport(0, 0, size_, size_);
    // glClear obeys the depth mask, so writes must be on before the clear.
    glDepthMask(GL_TRUE);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::beginRender() {
    bindForDrawing(framebuffer_, true);
}

bool ShadowMap::cacheHolds(const glm::mat4& lightViewProjection, std::uint64_t staticsKey) const {
    return cachedView_ && *cachedView_ == lightViewProjection && cachedStatics_ == staticsKey;
}

void ShadowMap::beginCacheRender(const glm::mat4& lightViewProjection, std::uint64_t staticsKey) {
    bindForDrawing(cacheFramebuffer_, true);
    // The key is recorded before anything is drawn, so the caller must draw the statics next, or
    // cacheHolds would vouch for an empty map.
    cachedView_ = lightViewProjection;
    cachedStatics_ = staticsKey;
}

void ShadowMap::beginRenderOverCache() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cacheFramebuffer_.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_.id());
    // Depth blits require GL_NEAREST and matching depth formats, which makeDepthTarget gives both
    // maps.
    glBlitFramebuffer(0, 0, size_, size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // Not cleared, since that would wipe the depth just copied.
    bindForDrawing(framebuffer_, false);
}

glm::vec3 steadyShadowFocus(glm::vec3 focus, float step) {
    // Written as a negation so that a NaN step also returns the focus unchanged. With step 4, x =
    // 9 becomes round(2.25) * 4 = 8.
    if (!(step > 0.0f)) return focus;
    return {std::round(focus.x / step) * step, focus.y, std::round(focus.z / step) * step};
}

}  // namespace cr::render
