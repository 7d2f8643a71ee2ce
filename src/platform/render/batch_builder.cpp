/*
 * Merges placed meshes into one vertex and index buffer, with colours and normals packed into
 * 32-bit words. Each append moves positions and normals to world space, grows the shared box, then
 * rebases the mesh's indices onto the vertices already there.
 */
#include "platform/render/batch_builder.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace cr::render {

std::uint32_t packColour(glm::vec4 colour) {
    // The added half makes the cast below, which truncates, round to nearest: 0.5 gives 127.5 +
    // 0.5 = 128.
    const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16) |
           (std::uint32_t(c.a) << 24);
}

std::uint32_t packNormal(glm::vec3 normal) {
    const glm::vec3 n = glm::round(glm::clamp(normal, -1.0f, 1.0f) * 511.0f);
    // Going through a signed integer first keeps negative values in two's complement: -1 becomes
    // -511, masked to 513, which unpackNormal turns back into -511.
    auto field = [](float v) { return std::uint32_t(std::int32_t(v)) & 0x3FFu; };
    return field(n.x) | (field(n.y) << 10) | (field(n.z) << 20);
}

glm::vec3 unpackNormal(std::uint32_t packed) {
    auto component = [packed](int shift) {
        std::int32_t v = std::int32_t((packed >> shift) & 0x3FFu);
        if (v >= 512) v -= 1024;  // ten-bit two's complement
        return std::max(float(v) / 511.0f, -1.0f);
    };
    return {component(0), component(10), component(20)};
}

void appendPlaced(MergedGeometry& out, const MeshData& mesh, const glm::mat4& model,
                  glm::vec4 colour) {
    if (mesh.vertices.empty()) return;
    // The inverse transpose keeps normals perpendicular to their faces under uneven scaling; the
    // result still needs normalising.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    const std::uint32_t packed = packColour(colour);
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    const bool first = base == 0;

    for (const MeshVertex& v : mesh.vertices) {
        GpuVertex g;
        g.position = glm::vec3(model * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float length = glm::length(n);
        g.normal = packNormal(length > 0.0f ? n / length : glm::vec3(0, 1, 0));
        g.uv = v.uv;
        g.colour = packed;
        // The first vertex of an empty batch replaces the box, so its earlier contents never widen
        // it.
        if (first && &v == &mesh.vertices.front()) out.bounds = {g.position, g.position};
        out.bounds.min = glm::min(out.bounds.min, g.position);
        out.bounds.max = glm::max(out.bounds.max, g.position);
        out.vertices.push_back(g);
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Indices are checked against this mesh before `base` is added, since afterwards a bad one
        // could land on another mesh's vertex.
        if (std::max({a, b, c}) >= mesh.vertices.size()) continue;  // a broken triangle
        if (mirrored)
            out.indices.insert(out.indices.end(), {base + a, base + c, base + b});
        else
            out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
    }
}

}  // namespace cr::render
