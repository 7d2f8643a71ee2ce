#include "platform/render/scaled_target.h"

namespace cr::render {
namespace {

// One triangle over the screen sampling the scene with bilinear filtering. A draw of our own
// rather than glBlitFramebuffer: on the software rasteriser a blit waits for the scene to be
// finished before it starts, while a draw queues behind it like any other.
const char* kVertexShader = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColour;
void main() {
    fragColour = texture(uScene, vUv);
}
)";

}  // namespace

std::optional<ScaledTarget> ScaledTarget::create(std::string* error) {
    auto program = ShaderProgram::build("stretch", kVertexShader, kFragmentShader, error);
    if (!program) return std::nullopt;
    glUseProgram(program->id());
    glUniform1i(program->uniform("uScene"), 0);
    ScaledTarget target(std::move(*program));
    target.vao_ = makeVertexArray();
    return target;
}

bool ScaledTarget::bind(glm::ivec2 size) {
    if (broken_ || size.x <= 0 || size.y <= 0) return false;
    if (size != size_) {
        framebuffer_ = makeFramebuffer();
        colour_ = makeTexture();
        depth_ = makeRenderbuffer();
        glBindTexture(GL_TEXTURE_2D, colour_.id());
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
        setSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.id(),
                               0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_.id());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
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

void ScaledTarget::showOnScreen(glm::ivec2 screen) const {
    // The depth of the small target is not needed past this point; saying so spares a tiled
    // GPU from writing it back to memory.
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(program_.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_.id());
    glBindVertexArray(vao_.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

std::int64_t ScaledTarget::bytes() const {
    return std::int64_t(size_.x) * size_.y * 8;  // four bytes of colour, four of depth
}

}  // namespace cr::render
