#pragma once
// The GL side of the overlay: quads are collected during the frame and drawn in submission order,
// merged into as few draw calls as the texture changes allow. Internal to the renderer.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/font.h"
#include "platform/render/gl_objects.h"
#include "platform/render/handle.h"
#include "platform/render/overlay.h"
#include "platform/render/shader.h"

namespace cr::render {

class OverlayPass {
  public:
    static std::optional<OverlayPass> create(std::string* error);

    void addRect(const OverlayRect& rect);
    // Glyphs come from `font`, whose atlas is `atlas`.
    void addText(const Font& font, TextureId atlas, std::string_view utf8, glm::vec2 position,
                 const TextStyle& style);
    bool empty() const { return commands_.empty(); }
    void clear();

    // Draws everything collected into a viewport of `size` pixels. `resolve` gives the GL texture
    // for a TextureId; unknown and empty ids draw with `white`. Returns the number of draw calls.
    int draw(glm::ivec2 size, const std::function<GLuint(TextureId)>& resolve, GLuint white);

  private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        std::uint32_t colour;
        glm::vec2 local;      // offset from the rectangle's centre, pixels
        glm::vec3 rectShape;  // half width, half height, corner radius
    };
    struct Command {
        TextureId texture{};
        int variant;  // which of the programs: textured (bit 0), rounded (bit 1)
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };

    struct Program {
        std::optional<ShaderProgram> program;
        int screenSize = -1;
    };
    static constexpr int kVariants = 4;

    OverlayPass() = default;
    void addQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                 std::uint32_t colour, float radius, TextureId texture);

    std::array<Program, kVariants> programs_{};
    glm::ivec2 programsScreen_{0};  // the screen size the programs were last given
    GlVertexArray vao_;
    GlBuffer vertexBuffer_;
    GlBuffer indexBuffer_;
    std::vector<Vertex> vertices_{};
    std::vector<std::uint32_t> indices_{};
    std::vector<Command> commands_{};
};

}  // namespace cr::render
