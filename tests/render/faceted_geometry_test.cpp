// Sharing the corners of faceted geometry: the triangles drawn stay the same triangles, each
// with its face's normal and colour on the corner the flat varyings read (the last).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/batch_builder.h"
#include "platform/render/faceted_geometry.h"
#include "platform/render/mesh.h"

namespace cr::render {
namespace {

// Generated scenery has no texture places: its meshes name one uv for every corner.
MeshData withoutUv(MeshData mesh) {
    for (MeshVertex& v : mesh.vertices)
        v.uv = {0, 0};
    return mesh;
}

// The same triangles, each with three vertices of its own.
MeshData unwelded(const MeshData& mesh) {
    MeshData out;
    for (std::uint32_t i : mesh.indices) {
        out.indices.push_back(std::uint32_t(out.vertices.size()));
        out.vertices.push_back(mesh.vertices[i]);
    }
    return out;
}

// Meshes placed as a static batch places them: world positions, the item's colour baked in.
MergedGeometry placed(const std::vector<std::pair<MeshData, glm::vec4>>& items) {
    MergedGeometry out;
    float x = 0.0f;
    for (const auto& [mesh, colour] : items) {
        appendPlaced(out, mesh, glm::translate(glm::mat4(1), {x, 0, 0}), colour);
        x += 1.0f;  // unit boxes side by side touch: their faces share corner positions
    }
    return out;
}

// Triangle `t` as drawn: the three places (position and uv) in order from the last corner,
// and the normal and colour the flat varyings take from it.
struct Drawn {
    glm::vec3 position[3];
    glm::vec2 uv[3];
    std::uint32_t normal, colour;
};
Drawn drawn(const std::vector<GpuVertex>& v, const std::vector<std::uint32_t>& idx, std::size_t t,
            int rotation) {
    Drawn d{};
    for (int k = 0; k < 3; ++k) {
        const GpuVertex& c = v[idx[t * 3 + std::size_t((k + rotation) % 3)]];
        d.position[k] = c.position;
        d.uv[k] = c.uv;
    }
    const GpuVertex& last = v[idx[t * 3 + 2]];
    d.normal = last.normal;
    d.colour = last.colour;
    return d;
}

bool samePlaces(const Drawn& a, const Drawn& b) {
    for (int k = 0; k < 3; ++k)
        if (a.position[k] != b.position[k] || a.uv[k] != b.uv[k]) return false;
    return true;
}

// Every output triangle is its input triangle turned (0, 1 or 2 steps, never mirrored), with
// the input face's normal and colour on its last corner.
void expectSameTriangles(const MergedGeometry& in, const IndexedVertices& out) {
    ASSERT_EQ(out.indices.size(), in.indices.size());
    for (std::uint32_t i : out.indices)
        ASSERT_LT(i, out.vertices.size());
    for (std::size_t t = 0; t * 3 < in.indices.size(); ++t) {
        SCOPED_TRACE("triangle " + std::to_string(t));
        const Drawn before = drawn(in.vertices, in.indices, t, 0);
        bool turned = false;
        for (int r = 0; r < 3 && !turned; ++r)
            turned = samePlaces(drawn(out.vertices, out.indices, t, r), before);
        EXPECT_TRUE(turned) << "the corners are not the input's in the same cyclic order";
        const Drawn after = drawn(out.vertices, out.indices, t, 0);
        EXPECT_EQ(after.normal, before.normal);
        EXPECT_EQ(after.colour, before.colour);
    }
}

TEST(FacetedGeometry, TellsFlatFacesFromSmoothOnes) {
    const struct {
        const char* name;
        MergedGeometry geometry;
        bool faceted;
    } cases[] = {
        {"box", placed({{makeBox({1, 1, 1}), {1, 0, 0, 1}}}), true},
        {"plane", placed({{makePlane({4, 4}, 3), {1, 1, 1, 1}}}), true},
        {"sphere", placed({{makeSphere(1.0f), {1, 1, 1, 1}}}), false},
        {"cylinder (smooth sides)", placed({{makeCylinder(0.2f, 3.0f), {1, 1, 1, 1}}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(facetedTriangles(c.geometry.vertices, c.geometry.indices), c.faceted) << c.name;

    MergedGeometry oneCornerRed = placed({{makeBox({1, 1, 1}), {1, 1, 1, 1}}});
    oneCornerRed.vertices[oneCornerRed.indices[1]].colour = packColour({1, 0, 0, 1});
    EXPECT_FALSE(facetedTriangles(oneCornerRed.vertices, oneCornerRed.indices))
        << "a triangle whose corners differ in colour is not one flat face";
}

TEST(FacetedGeometry, SharedCornersDrawTheSameTrianglesOnFewerVertices) {
    const MeshData box = withoutUv(makeBox({1, 1, 1}));
    MeshData textured = box;  // a texture place of its own at every corner of every face
    for (std::size_t i = 0; i < textured.vertices.size(); ++i)
        textured.vertices[i].uv = {float(i), 0.5f};
    const struct {
        const char* name;
        MergedGeometry geometry;
        std::size_t atMost;  // vertices after sharing
    } cases[] = {
        // The 8 corners, and at most one vertex more for each of the 6 faces' normals.
        {"box", placed({{box, {1, 0, 0, 1}}}), 8 + 6},
        // Side by side, the boxes touch; their colours must stay apart all the same.
        {"three touching boxes of three colours",
         placed({{box, {1, 0, 0, 1}}, {box, {0, 1, 0, 1}}, {box, {0, 0, 1, 1}}}), 3 * (8 + 6)},
        // One normal and colour: the 25 grid points carry all 32 triangles.
        {"plane of 4x4 cells, every triangle with corners of its own",
         placed({{unwelded(withoutUv(makePlane({4, 4}, 4))), {1, 1, 1, 1}}}), 25},
        // No two corners share a texture place, so nothing can be shared.
        {"box with its own uv at every corner", placed({{textured, {1, 1, 1, 1}}}), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(facetedTriangles(c.geometry.vertices, c.geometry.indices));
        const IndexedVertices shared = shareFacetedCorners(c.geometry.vertices, c.geometry.indices);
        expectSameTriangles(c.geometry, shared);
        EXPECT_LE(shared.vertices.size(), c.atMost) << "from " << c.geometry.vertices.size();
    }
}

TEST(FacetedGeometry, NothingInNothingOut) {
    const IndexedVertices shared = shareFacetedCorners({}, {});
    EXPECT_TRUE(shared.vertices.empty());
    EXPECT_TRUE(shared.indices.empty());
}

}  // namespace
}  // namespace cr::render
