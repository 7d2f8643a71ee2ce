// Each stand's crowd (benches and seated spectators) is one mesh in the crowd palette. A stand is
// only ever seen from the arena, in front of it (+x in the stand's own frame) and from about the
// height of its rows, so the mesh carries no face turned away from there: such a face costs the
// game thread its vertices and culling every frame and is never drawn. And every face samples one
// texel of the palette, so it keeps its colour at any distance and any texture level.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/render/mesh_obj.h"

namespace game {
namespace {

constexpr int kPaletteCells = 8;  // cells a row of content/materials/crowd.png

class CrowdMeshTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CrowdMeshTest, FacesTheArenaInPaletteColours) {
    std::string error;
    const std::string path = std::string(CR_CONTENT_DIR) + "/meshes/" + GetParam() + ".obj";
    const auto mesh = cr::render::loadObjMesh(path, &error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_FALSE(mesh->indices.empty());
    // Faces that break a rule, counted, with the first of each kind named.
    std::map<std::string, std::pair<int, std::size_t>> broken;
    auto note = [&](const char* rule, std::size_t triangle) {
        auto [it, first] = broken.try_emplace(rule, 0, triangle);
        ++it->second.first;
    };
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const auto& a = mesh->vertices[mesh->indices[i]];
        const auto& b = mesh->vertices[mesh->indices[i + 1]];
        const auto& c = mesh->vertices[mesh->indices[i + 2]];
        const glm::vec3 n =
            glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        if (n.x < -1e-3f) note("turned away from the arena", i / 3);
        if (n.y < -1e-3f) note("an underside", i / 3);
        if (a.uv != b.uv || a.uv != c.uv) note("more than one texel", i / 3);
        for (float t : {a.uv.x, a.uv.y}) {
            const float cell = t * kPaletteCells - 0.5f;
            if (std::abs(cell - std::round(cell)) > 1e-3f)
                note("off a palette cell's middle", i / 3);
        }
    }
    for (const auto& [rule, found] : broken)
        ADD_FAILURE() << found.first << " triangles " << rule << ", the first is triangle "
                      << found.second;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CrowdMeshTest, ::testing::Values("crowd_44x5", "crowd_36x4"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
}  // namespace game
