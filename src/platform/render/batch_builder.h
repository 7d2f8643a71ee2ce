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

// 28 bytes a vertex. Positions and texture coordinates stay full floats (world-space batches
// span hundreds of metres, ground textures repeat hundreds of times); a unit normal needs no more
// than 10 bits a component for lighting worked out per vertex.
struct GpuVertex {
    glm::vec3 position;
    std::uint32_t normal;  // packNormal: x, y, z as signed 10-bit fractions, lowest bits first
    glm::vec2 uv;
    std::uint32_t colour;  // RGBA8, red in the lowest byte
};

// RGBA8 of a 0..1 colour, clamped.
std::uint32_t packColour(glm::vec4 colour);
// The GL_INT_2_10_10_10_REV form of a normal (components clamped to -1..1, w 0), read by the GPU
// as normalised signed values: each component within 1/1022 of the given one.
std::uint32_t packNormal(glm::vec3 normal);
glm::vec3 unpackNormal(std::uint32_t packed);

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
