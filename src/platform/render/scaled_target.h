#pragma once
// The target the 3D scene is drawn into when it does not go straight to the screen, stretched
// onto the screen afterwards. At a render scale below 1 it is smaller than the screen: pixel
// shading is what a frame costs on a phone's GPU (and on a software rasteriser), so drawing 0.7
// of the width and height shades half the pixels. On a screen without a depth buffer it is used
// at full scale too, and the stretch is a copy. The 2D overlay is drawn afterwards straight onto
// the screen, at full sharpness.
//
// The stretch is a textured square of its own rather than a framebuffer blit. Made so (a
// blue-green-red-alpha texture, a full-precision sampler, the square as a triangle fan, a screen
// without depth, bilinear reads that never reach past the texture's edge), a software rasteriser
// runs it on its fast path for plain texture copies, about four times cheaper than its general
// path; to a GPU it is the same single pass.
// Internal to the render library; used with the renderer's GL context current.
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "platform/render/gl_objects.h"
#include "platform/render/shader.h"

namespace cr::render {

// Where a stretch of `target` pixels over `screen` pixels reads along one axis: the texture
// coordinates (0..1 of the target) at the screen's two edges. Pixel for pixel it is 0 to 1;
// enlarged, a bilinear read at any screen pixel stays inside the texture.
struct StretchSpan {
    float start = 0.0f;
    float end = 1.0f;
};
StretchSpan stretchSpan(int target, int screen);

class ScaledTarget {
  public:
    // Draws from now on go to a target of `size` pixels, made (or remade) when the size
    // changed. False, with the screen still bound, when the driver cannot make one.
    bool bind(glm::ivec2 size);
    // Stretches what was drawn over the screen (`screen` pixels) and binds the screen. With
    // `handOver` the stretch is sent to the driver at once, on its own: a software rasteriser
    // then runs it apart from the overlay drawn next, all of it on the fast path.
    void showOnScreen(glm::ivec2 screen, bool handOver);
    // Bytes of the colour and depth buffers (0 before the first use).
    std::int64_t bytes() const;

  private:
    bool makeStretch();

    GlFramebuffer framebuffer_;
    GlTexture colour_;
    GlRenderbuffer depth_;
    glm::ivec2 size_{0};
    bool broken_ = false;  // the driver refused once: draw straight to the screen from then on
    GLint filter_ = 0;     // the colour texture's filter as last set
    std::optional<ShaderProgram> stretch_;
    GlVertexArray noVertices_;  // the stretch's corners come from the vertex index
    GLint uvRect_ = -1;
    bool stretchFailed_ = false;  // the program did not build: a framebuffer blit does the work
};

}  // namespace cr::render
