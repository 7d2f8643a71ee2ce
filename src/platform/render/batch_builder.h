#pragma once
// The vertex layout the GPU sees and the merging of many placed meshes into one buffer.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/mesh.h"

namespace cr::render {

struct GpuVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    std::uint32_t colour;  // RGBA8, red in the lowest byte
};

// RGBA8 of a 0..1 colour, clamped.
std::uint32_t packColour(glm::vec4 colour);

struct MergedGeometry {
    std::vector<GpuVertex> vertices{};
    std::vector<std::uint32_t> indices{};
    Bounds bounds{};  // world-space box of everything appended
};

// Appends `mesh` placed by `model` (positions and normals in world space, `colour` baked into
// every vertex). A mirroring matrix reverses the triangle order so faces stay outward.
void appendPlaced(MergedGeometry& out, const MeshData& mesh, const glm::mat4& model,
                  glm::vec4 colour);

}  // namespace cr::render
