#include "platform/render/overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/batch_builder.h"

namespace cr::render {
namespace {

// Built in four variants by prefixing defines: with or without a texture (plain rectangles
// skip the texel fetch) and with or without rounded corners (text and square sprites skip the
// distance to the rounded rectangle). A software rasteriser runs both sides of a branch, so
// each overlay pixel pays only for what its quad needs. A quad's shape is the same at its four
// corners, so it is flat (taken from one vertex). Its colour is too, but is left smooth: a
// software rasteriser sees two triangles as one rectangle, and fills it on its fast path, only
// when nothing is flat.
const char* kVersion = "#version 300 es\n";

const char* kVertexBody = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreenSize;
out vec4 vColour;
#if TEXTURED
out vec2 vUv;
#endif
#if ROUNDED
out vec2 vLocal;
flat out vec3 vShape;
#endif
void main() {
    vColour = aColour;
#if TEXTURED
    vUv = aUv;
#endif
#if ROUNDED
    vLocal = aLocal;
    vShape = aShape;
#endif
    vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

const char* kFragmentBody = R"(
precision mediump float;
in vec4 vColour;
#if TEXTURED
uniform sampler2D uTexture;
in vec2 vUv;
#endif
#if ROUNDED
in vec2 vLocal;
flat in vec3 vShape;
#endif
out vec4 fragColour;
void main() {
#if TEXTURED
    vec4 colour = texture(uTexture, vUv) * vColour;
#else
    vec4 colour = vColour;
#endif
#if ROUNDED
    // Signed distance to the rounded rectangle, one pixel of anti-aliasing at the edge.
    vec2 q = abs(vLocal) - vShape.xy + vShape.z;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    colour.a *= clamp(0.5 - dist, 0.0, 1.0);
#endif
    fragColour = colour;
}
)";

int variantOf(bool textured, bool rounded) {
    return (textured ? 1 : 0) + (rounded ? 2 : 0);
}

}  // namespace

std::optional<OverlayPass> OverlayPass::create(std::string* error) {
    OverlayPass pass;
    for (int variant = 0; variant < kVariants; ++variant) {
        const std::string defines =
            std::string(kVersion) +
            (variant & 1 ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n") +
            (variant & 2 ? "#define ROUNDED 1\n" : "#define ROUNDED 0\n");
        auto program = ShaderProgram::build("overlay", (defines + kVertexBody).c_str(),
                                            (defines + kFragmentBody).c_str(), error);
        if (!program) return std::nullopt;
        Program& p = pass.programs_[std::size_t(variant)];
        p.screenSize = program->uniform("uScreenSize");
        glUseProgram(program->id());
        glUniform1i(program->uniform("uTexture"), 0);
        p.program = std::move(*program);
    }

    pass.vao_ = makeVertexArray();
    pass.vertexBuffer_ = makeBuffer();
    pass.indexBuffer_ = makeBuffer();
    glBindVertexArray(pass.vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, pass.vertexBuffer_.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pass.indexBuffer_.id());
    const auto stride = GLsizei(sizeof(Vertex));
    auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          offset(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, rectShape)));
    glBindVertexArray(0);
    return pass;
}

void OverlayPass::addQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                          std::uint32_t colour, float radius, TextureId texture) {
    const glm::vec2 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    const glm::vec3 shape(half, radius);
    // A piece of the quad: its own corners, the texture coordinates and the place in the whole
    // quad (for the rounded corners) that those corners have.
    auto piece = [&](glm::vec2 a, glm::vec2 b, int variant) {
        auto uvAt = [&](glm::vec2 p) {
            const glm::vec2 t = (p - min) / glm::max(max - min, glm::vec2(1e-6f));
            return uvMin + (uvMax - uvMin) * t;
        };
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (const glm::vec2 p : {a, glm::vec2(b.x, a.y), b, glm::vec2(a.x, b.y)})
            vertices_.push_back({p, uvAt(p), colour, p - centre, shape});
        if (commands_.empty() || commands_.back().texture != texture ||
            commands_.back().variant != variant)
            commands_.push_back({texture, variant, std::uint32_t(indices_.size()), 0});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        commands_.back().indexCount += 6;
    };
    const bool textured = texture.valid();
    // Square quads, and rounded ones with less than 32 pixels inside the corners' diagonal
    // inset (too few pixels to gain from more pieces), stay one piece.
    const float inset = radius * (1.0f - 0.70710678f) + 0.5f * 0.70710678f;
    if (radius <= 0.0f || max.x - min.x - 2.0f * inset < 32.0f ||
        max.y - min.y - 2.0f * inset < 32.0f) {
        piece(min, max, variantOf(textured, radius > 0.0f));
        return;
    }
    // A large rounded quad (a round button, the stick) is cut into bands of rows. In each band
    // the middle, where every pixel's centre is at least a pixel inside the outline and so fully
    // covered, is drawn without the distance to the rim; the two ends with it, each cut short
    // where no row of the band can reach the outline. So only a rim a few pixels wide pays for
    // the distance, and no fully transparent pixel off a corner is shaded and blended. The
    // pieces meet on shared edges, so each pixel is drawn once; the middles go first and the
    // rims after them, two draws a quad.
    const int rim = variantOf(textured, true), middle = variantOf(textured, false);
    const float straightTop = min.y + radius, straightBottom = max.y - radius;
    const float reach = radius + 0.5f;    // the smoothed edge ends half a pixel outside the outline
    const float covered = radius - 1.0f;  // a pixel's centre within this is a pixel clear of it
    auto band = [&](float y0, float y1, bool middles) {
        // How far past the straight part of the sides the band's nearest and farthest rows are.
        const float nearDy = std::max({straightTop - y1, y0 - straightBottom, 0.0f});
        const float farDy = std::max({straightTop - y0, y1 - straightBottom, 0.0f});
        if (nearDy >= reach) return;
        const float e = std::sqrt(reach * reach - nearDy * nearDy);
        const float left = std::max(min.x, min.x + radius - e - 1.0f);
        const float right = std::min(max.x, max.x - radius + e + 1.0f);
        float innerLeft = right, innerRight = right;  // no middle unless the band has one
        if (farDy < covered) {
            const float c = std::sqrt(covered * covered - farDy * farDy);
            innerLeft = std::max(left, min.x + radius - c);
            innerRight = std::min(right, max.x - radius + c);
            if (innerLeft >= innerRight) innerLeft = innerRight = right;
        }
        if (middles) {
            if (innerLeft < innerRight) piece({innerLeft, y0}, {innerRight, y1}, middle);
            return;
        }
        if (left < innerLeft) piece({left, y0}, {innerLeft, y1}, rim);
        if (innerRight < right) piece({innerRight, y0}, {right, y1}, rim);
    };
    // The rows round the corners in slabs (a slab's rim is as wide as the outline moves across
    // it), the rows of the straight sides as one band.
    constexpr float kSlabHeight = 4.0f;
    for (const bool middles : {true, false}) {
        auto slabs = [&](float from, float to) {
            for (float y = from; y < to;) {
                const float next = std::min(to, y + kSlabHeight);
                band(y, next, middles);
                y = next;
            }
        };
        slabs(min.y, straightTop);
        if (straightTop < straightBottom) band(straightTop, straightBottom, middles);
        slabs(std::max(straightTop, straightBottom), max.y);
    }
}

void OverlayPass::addRect(const OverlayRect& rect) {
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f || rect.colour.a <= 0.0f) return;
    addQuad(rect.position, rect.position + rect.size, {rect.uvRect.x, rect.uvRect.y},
            {rect.uvRect.z, rect.uvRect.w}, packColour(rect.colour), rect.cornerRadius,
            rect.texture);
}

void OverlayPass::addText(const Font& font, TextureId atlas, std::string_view utf8,
                          glm::vec2 position, const TextStyle& style) {
    if (style.colour.a <= 0.0f) return;
    const std::uint32_t colour = packColour(style.colour);
    for (const GlyphQuad& g : font.layout(utf8, position, style.pixelSize, style.align)) {
        if (!g.missing) {
            addQuad(g.min, g.max, g.uvMin, g.uvMax, colour, 0.0f, atlas);
            continue;
        }
        // A hollow box for a character the atlas does not have.
        const float t = std::max(1.0f, style.pixelSize * 0.06f);
        const glm::vec2 a = g.min, b = g.max;
        addQuad(a, {b.x, a.y + t}, {}, {}, colour, 0.0f, {});
        addQuad({a.x, b.y - t}, b, {}, {}, colour, 0.0f, {});
        addQuad({a.x, a.y + t}, {a.x + t, b.y - t}, {}, {}, colour, 0.0f, {});
        addQuad({b.x - t, a.y + t}, {b.x, b.y - t}, {}, {}, colour, 0.0f, {});
    }
}

void OverlayPass::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
}

int OverlayPass::draw(glm::ivec2 size, const std::function<GLuint(TextureId)>& resolve,
                      GLuint white) {
    if (commands_.empty() || size.x <= 0 || size.y <= 0) return 0;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (size != programsScreen_) {
        for (const Program& p : programs_) {
            glUseProgram(p.program->id());
            glUniform2f(p.screenSize, float(size.x), float(size.y));
        }
        programsScreen_ = size;
    }
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    int current = -1;
    for (const Command& c : commands_) {
        if (c.variant != current) {
            glUseProgram(programs_[std::size_t(c.variant)].program->id());
            current = c.variant;
        }
        GLuint texture = c.texture.valid() ? resolve(c.texture) : 0;
        glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(c.firstIndex) * 4));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace cr::render
