#pragma once
// Triangle meshes on the CPU side and the procedural shapes the course is built from.
//
// Winding: the world is y up, x right, z forward, and every triangle (a, b, c) is wound so that
// cross(b - a, c - a) points out of the surface. Seen from outside on screen that is clockwise,
// which is what the renderer culls by. Texture v = 0 is the top row of the image.
//
// All shapes are centred on the origin; round shapes stand along the y axis.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace cr::render {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices{};
    std::vector<std::uint32_t> indices{};  // three per triangle
};

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Axis-aligned box of the vertices; all zero for an empty mesh.
Bounds meshBounds(const MeshData& mesh);

// A box with the given full edge lengths, hard edges.
MeshData makeBox(glm::vec3 size);
// A closed cylinder of `height` along y with flat caps. `segments` is clamped to at least 3.
MeshData makeCylinder(float radius, float height, int segments = 16);
// A closed cone with its base at -height/2 and its tip at +height/2.
MeshData makeCone(float radius, float height, int segments = 16);
// A UV sphere; `rings` (latitude bands) is clamped to at least 2.
MeshData makeSphere(float radius, int segments = 16, int rings = 10);
// A capsule of total `height` (caps included) along y; `height` below 2*radius gives a sphere.
MeshData makeCapsule(float radius, float height, int segments = 16, int capRings = 5);
// A flat rectangle facing +y, size.x along x and size.y along z, split into
// `subdivisions` x `subdivisions` cells. The texture repeats `uvRepeat` times across it.
MeshData makePlane(glm::vec2 size, int subdivisions = 1, float uvRepeat = 1.0f);

}  // namespace cr::render
