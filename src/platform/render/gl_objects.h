/*
 * Wraps a raw GLuint in a class template whose parameter is the function that deletes it, so a
 * buffer owner and a texture owner are distinct types that cannot be mixed up. The make functions
 * generate a name and hand it straight to its owner, moves pass it on, and the destructor of the
 * last holder deletes it. An id of 0 means that nothing is owned.
 */
#pragma once
// Move-only owners of GL object names, so renderer resources free their GPU memory when dropped.
// Internal to the render library; only valid while the context that made them is current.
#include <epoxy/gl.h>

#include <utility>

namespace cr::render {

template <void (*Delete)(GLuint)>
class GlName {
  public:
    GlName() = default;
    explicit GlName(GLuint id) : id_(id) {}
    GlName(GlName&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    // Frees the name already held before taking the new one. Without the self check, moving an
    // object onto itself would delete its name and leave it with 0.
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    ~GlName() { reset(); }

    GLuint id() const { return id_; }
    // Zeroing id_ makes a second call, or the destructor afterwards, do nothing.
    void reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

  private:
    GLuint id_ = 0;
};

namespace gl_delete {
// GL takes an array of names, so the address of the by-value parameter serves as an array of one.
inline void buffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
inline void vertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
inline void texture(GLuint id) {
    glDeleteTextures(1, &id);
}
inline void framebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
inline void renderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}
}  // namespace gl_delete

using GlBuffer = GlName<gl_delete::buffer>;
using GlVertexArray = GlName<gl_delete::vertexArray>;
using GlTexture = GlName<gl_delete::texture>;
using GlFramebuffer = GlName<gl_delete::framebuffer>;
using GlRenderbuffer = GlName<gl_delete::renderbuffer>;

inline GlBuffer makeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return GlBuffer(id);
}
inline GlVertexArray makeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return GlVertexArray(id);
}
inline GlTexture makeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return GlTexture(id);
}
// Filtering and wrapping of the texture bound to GL_TEXTURE_2D.
inline void setSampling(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT) {
    // These settings are stored in the texture object, so they outlast its binding.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
}
inline GlFramebuffer makeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return GlFramebuffer(id);
}
inline GlRenderbuffer makeRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return GlRenderbuffer(id);
}

}  // namespace cr::render
