#include "platform/render/scaled_target.h"

namespace cr::render {

bool ScaledTarget::bind(glm::ivec2 size) {
    if (broken_ || size.x <= 0 || size.y <= 0) return false;
    if (size != size_) {
        framebuffer_ = makeFramebuffer();
        colour_ = makeRenderbuffer();
        depth_ = makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, colour_.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colour_.id());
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
    // The small target's depth is not needed past this point; saying so spares a tiled GPU
    // from writing it back to memory.
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
}

std::int64_t ScaledTarget::bytes() const {
    return std::int64_t(size_.x) * size_.y * 8;  // four bytes of colour, four of depth
}

}  // namespace cr::render
