// Procedural shapes and the OBJ loader: closed, outward-wound meshes with unit normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/render/batch_builder.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_obj.h"

namespace cr::render {
namespace {

// Builds meshes with the shape generators, the batch builder and the OBJ reader, and judges them
// by their geometry instead of by stored vertex lists. The helpers share one input, a MeshData:
// expectWellFormed checks indices, normals and winding, expectClosed checks that edges pair up,
// and signedVolume turns the winding into a number. The tests call expectWellFormed first, because
// the other two look vertices up without a range check. Merged GPU vertices are unpacked into a
// MeshData again so that the same helpers can judge them. The OBJ tests also pin the error texts,
// down to the line number.
constexpr float kPi = 3.14159265358979f;

// Takes a position in the index list, not a vertex number. Nothing is range-checked here, so i
// must be below indices.size() and the index found there must be valid.
glm::vec3 corner(const MeshData& m, std::size_t i) {
    return m.vertices[m.indices[i]].position;
}

// Sum of signed tetrahedron volumes; positive when every face winds outward.
double signedVolume(const MeshData& m) {
    // Each triangle spans a tetrahedron with the origin. On a closed mesh the parts outside the
    // solid cancel, so the origin may lie anywhere: for a cube from 0 to 1 the three sides through
    // the origin give 0 and the other three 1/3 each.
    double volume = 0;
    // Writing i + 2 on the left avoids size() - 2, which would wrap around for an empty mesh; an
    // empty mesh gives 0.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        volume += glm::dot(corner(m, i), glm::cross(corner(m, i + 1), corner(m, i + 2))) / 6.0;
    return volume;
}

// Checks that index data is sane, normals are unit length, no triangle is degenerate and each
// triangle's winding agrees with the normals of its corners.
void expectWellFormed(const MeshData& m, const std::string& name) {
    // These checks are fatal because the loops below read three indices at a time and use each one
    // to look up a vertex.
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (std::uint32_t i : m.indices)
        ASSERT_LT(i, m.vertices.size()) << name;
    for (const MeshVertex& v : m.vertices)
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
    int disagreeing = 0, degenerate = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 face =
            glm::cross(corner(m, i + 1) - corner(m, i), corner(m, i + 2) - corner(m, i));
        // The cross product's length is twice the triangle's area. A collapsed triangle has no
        // direction to compare, so it is counted once here and skipped; otherwise its zero dot
        // products would also count as three disagreeing corners.
        if (glm::length(face) < 1e-9f) {
            ++degenerate;
            continue;
        }
        // Corners are counted one by one, so a flipped flat triangle adds three. A normal exactly
        // at right angles to the face counts as disagreeing too.
        for (std::size_t k = 0; k < 3; ++k)
            if (glm::dot(face, m.vertices[m.indices[i + k]].normal) <= 0.0f) ++disagreeing;
    }
    EXPECT_EQ(degenerate, 0) << name;
    EXPECT_EQ(disagreeing, 0) << name;
}

// Closed and consistently wound: after welding equal positions, every directed edge is used by
// exactly one triangle and its reverse by exactly one other.
void expectClosed(const MeshData& m, const std::string& name) {
    // Vertices are duplicated where normals differ, so edges cannot be matched by index. Positions
    // are rounded to a grid of 1/10000 and numbered in order of first sight; a box's 24 vertices
    // become 8 ids.
    std::map<std::tuple<long, long, long>, std::uint32_t> weld;
    auto id = [&](std::uint32_t index) {
        const glm::vec3 p = m.vertices[index].position * 1e4f;
        auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
        // emplace leaves an existing entry alone and returns it, so a position seen before keeps
        // its first id; a new one gets the current map size, which keeps the ids consecutive.
        return weld.emplace(key, std::uint32_t(weld.size())).first->second;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const std::uint32_t a = id(m.indices[i]), b = id(m.indices[i + 1]),
                            c = id(m.indices[i + 2]);
        // The direction is part of the key. Two neighbours with the same winding run along their
        // shared edge in opposite directions, giving {a, b} and {b, a} once each; flip one of them
        // and {a, b} counts 2 with no reverse.
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    int bad = 0;
    for (const auto& [edge, count] : edges) {
        // Looked up with find, since operator[] would insert the missing reverse edge into the map
        // being walked.
        auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++bad;
    }
    EXPECT_EQ(bad, 0) << name << ": open or inconsistently wound edges";
}

TEST(MeshGenerators, ClosedOutwardShapesWithTheRightVolume) {
    struct Case {
        std::string name;
        std::function<MeshData()> make;
        // Zero means that no exact volume is expected: the coarse sphere only has to be closed and
        // enclose a positive volume.
        double volume;
        // With 32 corners on the circle the polygon's area is 16 sin(pi/16) r², about 3.121 r²
        // against 3.142 r². That is 0.6% short, which the cylinder's 1% allows for.
        double tolerance;  // relative; round shapes are polygons
        glm::vec3 halfExtent;
    };
    const float r = 0.5f, h = 2.0f;
    // The odd rows pin how arguments are clamped. A capsule's height includes its caps, so one of
    // height 0.5 with radius 0.5 must become a full sphere. A cylinder asked for with 1 segment
    // must get 3: a triangle of area 0.75 sqrt(3) r², about 0.325, times h = 2 gives 0.65.
    const std::vector<Case> cases = {
        {"box",
         [] {
             return makeBox({1, 2, 3});
         },
         6.0,
         1e-6,
         {0.5f, 1, 1.5f}},
        {"cylinder", [&] { return makeCylinder(r, h, 32); }, kPi * r * r * h, 0.01, {r, 1, r}},
        {"cone", [&] { return makeCone(r, h, 32); }, kPi * r * r * h / 3, 0.01, {r, 1, r}},
        {"sphere", [&] { return makeSphere(1, 32, 16); }, 4.0 / 3 * kPi, 0.02, {1, 1, 1}},
        {"capsule",
         [&] { return makeCapsule(r, h, 32, 8); },
         kPi * r * r * (h - 2 * r) + 4.0 / 3 * kPi * r * r * r,
         0.02,
         {r, 1, r}},
        {"capsule shorter than its caps",
         [&] { return makeCapsule(r, 0.5f, 24, 6); },
         4.0 / 3 * kPi * r * r * r,
         0.03,
         {r, r, r}},
        {"cylinder with too few segments",
         [&] { return makeCylinder(r, h, 1); },
         0.75 * std::sqrt(3.0) * r * r * h,
         1e-4,
         {r, 1, r * 0.87f}},
        {"coarse sphere", [] { return makeSphere(1, 3, 1); }, 0, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const MeshData m = c.make();
        expectWellFormed(m, c.name);
        expectClosed(m, c.name);
        const double volume = signedVolume(m);
        EXPECT_GT(volume, 0) << c.name;
        if (c.volume > 0) {
            EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance) << c.name;
        }
        const Bounds b = meshBounds(m);
        EXPECT_NEAR(b.max.y, c.halfExtent.y, 1e-4f) << c.name;
        EXPECT_NEAR(b.min.y, -c.halfExtent.y, 1e-4f) << c.name;
        // Only the positive side is compared in x: a three-sided shape with a corner at x = r
        // reaches just -r/2 on the other side.
        EXPECT_NEAR(b.max.x, c.halfExtent.x, 1e-4f) << c.name;
        // An upper limit only, because a polygon need not have a corner on the z axis; the
        // three-sided cylinder ends at about 0.866 r.
        EXPECT_LE(b.max.z, c.halfExtent.z + 1e-4f) << c.name;
    }
}

// A plane is an open sheet, so the closed-edge and volume checks do not apply; facing and summed
// area take their place.
TEST(MeshGenerators, PlaneFacesUpAndCoversItsSize) {
    const MeshData m = makePlane({4, 6}, 3, 2.0f);
    expectWellFormed(m, "plane");
    // 3 x 3 cells, two triangles each, three indices per triangle: 54.
    EXPECT_EQ(m.indices.size(), 3u * 3 * 6);
    double area = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 face =
            glm::cross(corner(m, i + 1) - corner(m, i), corner(m, i + 2) - corner(m, i));
        EXPECT_GT(face.y, 0) << "triangle " << i / 3 << " faces down";
        area += glm::length(face) / 2;
    }
    EXPECT_NEAR(area, 24.0, 1e-4);
    const Bounds b = meshBounds(m);
    EXPECT_EQ(b.min, glm::vec3(-2, 0, -3));
    EXPECT_EQ(b.max, glm::vec3(2, 0, 3));
    float maxU = 0;
    for (const MeshVertex& v : m.vertices)
        maxU = std::max(maxU, v.uv.x);
    EXPECT_FLOAT_EQ(maxU, 2.0f) << "uvRepeat tiles the texture";
}

TEST(BatchBuilder, PlacesMeshesAndKeepsMirroredOnesOutward) {
    const MeshData box = makeBox({1, 1, 1});
    MergedGeometry merged;
    glm::mat4 moved(1.0f);
    // glm matrices are indexed by column, so [3] is the translation.
    moved[3] = {10, 0, 0, 1};
    glm::mat4 mirrored(1.0f);
    // The negative scale gives the matrix a negative determinant, which reverses the winding of
    // every triangle unless appendPlaced turns the index order round.
    mirrored[0][0] = -2;  // mirror and stretch x
    appendPlaced(merged, box, moved, {1, 0, 0, 1});
    appendPlaced(merged, box, mirrored, {0, 1, 0, 1});
    ASSERT_EQ(merged.vertices.size(), 48u);
    ASSERT_EQ(merged.indices.size(), 72u);
    // The mirrored box spans -1 to 1 in x after stretching, and the moved one 9.5 to 10.5.
    EXPECT_EQ(merged.bounds.min, glm::vec3(-1, -0.5f, -0.5f));
    EXPECT_EQ(merged.bounds.max, glm::vec3(10.5f, 0.5f, 0.5f));
    // Red sits in the lowest byte and alpha in the highest. Vertex 24 is the first of the second
    // box, so this also pins the order of appending.
    EXPECT_EQ(merged.vertices[0].colour, 0xFF0000FFu);
    EXPECT_EQ(merged.vertices[24].colour, 0xFF00FF00u);
    MeshData asMesh;
    for (const GpuVertex& v : merged.vertices)
        asMesh.vertices.push_back({v.position, unpackNormal(v.normal), v.uv});
    asMesh.indices = merged.indices;
    expectWellFormed(asMesh, "merged");
    // The stretched box holds 2. Had its triangles kept the mirrored winding it would count as -2
    // and the sum would be -1.
    EXPECT_NEAR(signedVolume(asMesh), 1.0 + 2.0, 1e-4);
}

// The GPU reads a packed normal as three signed 10-bit fractions, x in the lowest bits: the
// bit patterns are what GL_INT_2_10_10_10_REV means, and every direction comes back within the
// format's step, so the light worked out per vertex does not shift.
TEST(BatchBuilder, PacksNormalsAsTheGpuReadsThem) {
    struct Case {
        glm::vec3 normal;
        std::uint32_t bits;
    };
    // Full scale is 511 = 0x1FF, and -511 in ten-bit two's complement is 0x201, shifted by 10 for
    // y and 20 for z. The last case shows each component clamped to -1..1 on its own: 2 and -3
    // pack like 1 and -1.
    for (const Case& c :
         {Case{{1, 0, 0}, 0x000001FFu}, Case{{-1, 0, 0}, 0x00000201u}, Case{{0, 1, 0}, 0x0007FC00u},
          Case{{0, 0, -1}, 0x20100000u}, Case{{0, 0, 0}, 0u}, Case{{2, -3, 0}, 0x000805FFu}}) {
        EXPECT_EQ(packNormal(c.normal), c.bits)
            << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    }
    float worst = 0.0f;
    for (int i = 0; i < 500; ++i) {  // directions spread over the sphere
        // y runs evenly from 0.999 to -0.999; the half step keeps it off the poles.
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / 500.0f;
        const float r = std::sqrt(1.0f - y * y), a = float(i) * 2.39996f;
        const glm::vec3 n(r * std::cos(a), y, r * std::sin(a));
        const glm::vec3 back = unpackNormal(packNormal(n));
        worst = std::max(
            {worst, std::abs(back.x - n.x), std::abs(back.y - n.y), std::abs(back.z - n.z)});
    }
    // Rounding to the nearest of steps 1/511 apart loses at most half a step, about 0.00098.
    // Cutting off the fraction instead could lose nearly a whole step and would fail here.
    EXPECT_LE(worst, 0.5f / 511.0f + 1e-6f);
    EXPECT_GT(worst, 0.0f) << "ten bits cannot hold every direction exactly";
}

// A unit cube as an exporter writes it: quads, counter-clockwise seen from outside.
const char* kCubeObj = R"(# cube
mtllib cube.mtl
o Cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
usemtl wood
s off
f 1 4 3 2
f 5 6 7 8
f 1 5 8 4
f 2 3 7 6
f 4 8 7 3
f 1 2 6 5
)";

TEST(ObjMesh, LoadsAClosedCubeFromQuads) {
    std::string error;
    const auto m = parseObjMesh(kCubeObj, &error);
    ASSERT_TRUE(m) << error;
    // Six quads, each split into two triangles. The text also has mtllib, o, usemtl and s lines,
    // which must not stop the parser.
    EXPECT_EQ(m->indices.size(), 36u);
    // Without normals in the file the two triangles of a side share its corners; the edges stay
    // hard, each side with its own four.
    EXPECT_EQ(m->vertices.size(), 24u);
    expectWellFormed(*m, "obj cube");
    expectClosed(*m, "obj cube");
    EXPECT_NEAR(signedVolume(*m), 1.0, 1e-6);
}

// Negative indices count back from the last position read: with three positions, -3 is the first
// and -1 the third. Vertices are expected in the order of the face's corners.
TEST(ObjMesh, ReadsTextureCoordinatesNormalsAndNegativeIndices) {
    const char* text =
        "v 0 0 0\nv 0 0 1\nv 1 0 0\n"
        "vt 0 0\nvt 0 1\nvt 1 0\n"
        "vn 0 2 0\n"
        "f -3/1/1 -2/2/1 -1/3/1\n";
    std::string error;
    const auto m = parseObjMesh(text, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->vertices.size(), 3u);
    EXPECT_EQ(m->vertices[0].uv, glm::vec2(0, 1)) << "OBJ v runs up, ours runs down";
    EXPECT_EQ(m->vertices[1].uv, glm::vec2(0, 0));
    EXPECT_EQ(m->vertices[0].normal, glm::vec3(0, 1, 0)) << "normals are normalised";
    EXPECT_EQ(m->vertices[2].position, glm::vec3(1, 0, 0));
}

TEST(ObjMesh, ReportsTheLineOfEachError) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lines count from 1, and so do OBJ indices, which makes 0 as wrong as 9 here. "nan" is
    // refused although C's number parsing accepts it. Text without faces has no line to blame.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "line 4: bad position index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "line 4: bad position index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n", "line 4: bad texture index"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//x 2 3\n", "line 4: bad normal index"},
        {"v 1 nan 3\n", "line 1: not a number"},
        {"v 1 x 3\n", "line 1: not a number"},
        {"v 1 2\n", "line 1: too few numbers"},
        {"vn 0 0 0\n", "line 1: zero-length normal"},
        {"v 0 0 0\nbevel 3\n", "line 2: unknown line type 'bevel'"},
        {"# only a comment\n", "no faces"},
        {"", "no faces"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseObjMesh(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(ObjMesh, LoadingAFileNamesItInErrors) {
    std::string error;
    EXPECT_FALSE(loadObjMesh("/nonexistent/jump.obj", &error));
    EXPECT_NE(error.find("/nonexistent/jump.obj"), std::string::npos);

    const std::string path = ::testing::TempDir() + "cr_render_bad.obj";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("v 0 0 0\nf 1 1\n", f);
    // Closing flushes the text to disk before the loader opens the file.
    std::fclose(f);
    EXPECT_FALSE(loadObjMesh(path, &error));
    // error still holds the first failure's text at this point, but that names another path and
    // cannot satisfy this check.
    EXPECT_NE(error.find(path + ": line 2"), std::string::npos) << error;
    std::remove(path.c_str());
}

}  // namespace
}  // namespace cr::render
