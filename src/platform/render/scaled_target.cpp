#include "platform/render/scaled_target.h"

#include <string>

namespace cr::render {
namespace {

// The screen's four corners as a triangle fan, from the vertex index alone: (0,0) (1,0) (1,1)
// (0,1). A fan, because a software rasteriser sees that two triangles of it make a rectangle
// (of a strip only when the first vertex leads, which in OpenGL ES it never does).
const char* kStretchVertex = R"(#version 300 es
uniform vec4 uUvRect;  // texture coordinates at the screen's corners: (0,0) and (1,1)
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID == 1 || gl_VertexID == 2), float(gl_VertexID >> 1));
    vUv = mix(uUvRect.xy, uUvRect.zw, corner);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A sampler's default precision is low, which turns the fetch into 16-bit numbers converted
// back; a software rasteriser's fast path takes only the plain fetch.
const char* kStretchFragment = R"(#version 300 es
precision mediump float;
uniform highp sampler2D uScene;
in vec2 vUv;
out vec4 fragColour;
void main() {
    fragColour = texture(uScene, vUv);
}
)";

// Colour storage for `size` in the bound texture, blue-green-red-alpha where the driver has it
// (the layout a software rasteriser's fast path reads and writes).
void storeColour(glm::ivec2 size, bool bgra) {
    if (bgra)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, size.x, size.y, 0, GL_BGRA_EXT,
                     GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
}

}  // namespace

StretchSpan stretchSpan(int target, int screen) {
    if (target <= 1 || screen <= 1 || target == screen) return {0.0f, 1.0f};
    // Texel units: texel i covers [i, i + 1). The first and last screen pixels' centres go to
    // the first and last texel centres, each moved inwards by `margin`, so the two texels a
    // bilinear read blends are always inside the texture (a software rasteriser takes a slow
    // per-pixel path wherever the footprint crosses an edge); the picture is scaled by
    // (target - 1) / (screen - 1) instead of target / screen, a fraction of a texel apart.
    constexpr double kMargin = 1.0 / 64.0;
    const double first = 0.5 + kMargin, last = target - 0.5 - kMargin;
    const double perPixel = (last - first) / (screen - 1);
    const double atScreenStart = first - 0.5 * perPixel;  // the screen's edge, half a pixel out
    return {float(atScreenStart / target), float((atScreenStart + perPixel * screen) / target)};
}

bool ScaledTarget::bind(glm::ivec2 size) {
    if (broken_ || size.x <= 0 || size.y <= 0) return false;
    if (size != size_) {
        framebuffer_ = makeFramebuffer();
        depth_ = makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
        // Float depth: as exact as 24 bits at a distance and finer near, and a software
        // rasteriser compares it without converting each pixel's depth to an integer first.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_.id());
        bool complete = false;
        for (bool bgra : {true, false}) {
            if (bgra && !epoxy_has_gl_extension("GL_EXT_texture_format_BGRA8888")) continue;
            colour_ = makeTexture();
            glBindTexture(GL_TEXTURE_2D, colour_.id());
            storeColour(size, bgra);
            setSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
            filter_ = GL_LINEAR;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   colour_.id(), 0);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (complete) break;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!complete) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            broken_ = true;
            size_ = glm::ivec2(0);
            framebuffer_.reset();
            colour_.reset();
            depth_.reset();
            return false;
        }
        size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glViewport(0, 0, size.x, size.y);
    return true;
}

bool ScaledTarget::makeStretch() {
    if (stretch_) return true;
    if (stretchFailed_) return false;
    std::string error;
    stretch_ = ShaderProgram::build("stretch", kStretchVertex, kStretchFragment, &error);
    if (!stretch_) {
        stretchFailed_ = true;
        return false;
    }
    noVertices_ = makeVertexArray();
    glUseProgram(stretch_->id());
    glUniform1i(stretch_->uniform("uScene"), 0);
    uvRect_ = stretch_->uniform("uUvRect");
    glUseProgram(0);
    return true;
}

void ScaledTarget::showOnScreen(glm::ivec2 screen, bool handOver) {
    // The target's depth is not needed past this point; saying so spares a tiled GPU from
    // writing it back to memory.
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    if (!makeStretch()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                          size_ == screen ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen.x, screen.y);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_.id());
    // Pixel for pixel a copy needs no filtering, and is cheaper without.
    const GLint filter = size_ == screen ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }
    glUseProgram(stretch_->id());
    const StretchSpan x = stretchSpan(size_.x, screen.x), y = stretchSpan(size_.y, screen.y);
    glUniform4f(uvRect_, x.start, y.start, x.end, y.end);
    glBindVertexArray(noVertices_.id());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (handOver) glFlush();
}

std::int64_t ScaledTarget::bytes() const {
    return std::int64_t(size_.x) * size_.y * 8;  // four bytes of colour, four of depth
}

}  // namespace cr::render
