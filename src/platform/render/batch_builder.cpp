#include "platform/render/batch_builder.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace cr::render {

std::uint32_t packColour(glm::vec4 colour) {
    const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
    return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16) |
           (std::uint32_t(c.a) << 24);
}

void appendPlaced(MergedGeometry& out, const MeshData& mesh, const glm::mat4& model,
                  glm::vec4 colour) {
    if (mesh.vertices.empty()) return;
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
        g.normal = length > 0.0f ? n / length : glm::vec3(0, 1, 0);
        g.uv = v.uv;
        g.colour = packed;
        if (first && &v == &mesh.vertices.front()) out.bounds = {g.position, g.position};
        out.bounds.min = glm::min(out.bounds.min, g.position);
        out.bounds.max = glm::max(out.bounds.max, g.position);
        out.vertices.push_back(g);
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (std::max({a, b, c}) >= mesh.vertices.size()) continue;  // a broken triangle
        if (mirrored)
            out.indices.insert(out.indices.end(), {base + a, base + c, base + b});
        else
            out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
    }
}

}  // namespace cr::render
