#pragma once
// Skinned meshes: a skeleton and triangles whose vertices follow up to four bones each, and the
// small binary file they are kept in (content/meshes/NAME.skin, written by
// tools/content/make_horses.py).
//
// The file, all numbers little-endian:
//   8 bytes   "CRSKIN1\0"
//   u32       bone count (1 .. kMaxBones), u32 vertex count (1 .. 65536), u32 index count (a
//             multiple of 3, at most 3 * 65536)
//   per bone  u8 name length (1 .. 63) and the name (unique); i32 parent (-1, or a lower index);
//             f32 x3 rest position and f32 x4 rest rotation (x, y, z, w) relative to the parent
//   per vertex  f32 x3 position and f32 x3 normal (mesh space, rest pose); u8 x4 colour (RGBA);
//             u8 x4 bone indices; u8 x4 weights (in 255ths, summing to 255)
//   per index u32 (below the vertex count); triangles wound as in mesh.h
// and nothing after. Every problem is reported with the file and what is wrong with it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/skeleton.h"
#include "platform/render/mesh.h"

namespace cr::render {

struct SkinnedVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    std::uint32_t colour = 0xFFFFFFFFu;  // RGBA8, red in the lowest byte
    std::array<std::uint8_t, 4> bones{};
    std::array<std::uint8_t, 4> weights{255, 0, 0, 0};
};

struct SkinnedMeshData {
    Skeleton skeleton;
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct SkinnedMeshResult {
    SkinnedMeshData mesh;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kMaxSkinnedVertices = 65536;

// `source` names the bytes in error messages.
SkinnedMeshResult parseSkinnedMesh(std::span<const std::uint8_t> bytes, std::string_view source);
SkinnedMeshResult loadSkinnedMeshFile(const std::string& path);
// The bytes of a mesh in the file format (for tests and tools).
std::vector<std::uint8_t> writeSkinnedMesh(const SkinnedMeshData& mesh);

// The skinned mesh content/meshes/NAME.skin of `contentDir` (NAME may end in ".skin"), read and
// checked once and then kept for the run, so the skeleton the animation poses and the triangles
// the renderer draws come from one read.
const SkinnedMeshResult& skinnedMesh(const std::filesystem::path& contentDir,
                                     std::string_view name);
// Whether content/meshes/NAME.skin exists in `contentDir` (it may still be damaged).
bool skinnedMeshFileExists(const std::filesystem::path& contentDir, std::string_view name);

// The rest-pose box of the vertices.
Bounds skinnedMeshBounds(const SkinnedMeshData& mesh);

}  // namespace cr::render
