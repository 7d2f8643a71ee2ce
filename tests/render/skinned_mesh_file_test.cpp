// The skinned mesh file: what is written reads back, every damaged file is refused with a
// reason (never a crash), and the shipped horses are what the game needs.
#include "platform/render/skinned_mesh_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "platform/anim/animation_json.h"

namespace cr::render {
namespace {

// Two bones and one triangle, the second vertex shared half and half.
SkinnedMeshData smallMesh() {
    SkinnedMeshData m;
    m.skeleton.bones = {{"Root", -1, {{0, 1, 0}}}, {"Neck", 0, {{0.5f, 0, 0}}}};
    m.skeleton.finish();
    SkinnedVertex a, b, c;
    a.position = {0, 0, 0};
    b.position = {1, 0, 0};
    b.bones = {0, 1, 0, 0};
    b.weights = {128, 127, 0, 0};
    c.position = {0, 1, 0};
    c.colour = 0xFF0000FFu;
    c.bones = {1, 0, 0, 0};
    m.vertices = {a, b, c};
    m.indices = {0, 1, 2};
    return m;
}

TEST(SkinnedMeshFile, WhatIsWrittenReadsBack) {
    const SkinnedMeshResult r = parseSkinnedMesh(writeSkinnedMesh(smallMesh()), "small.skin");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.mesh.skeleton.bones.size(), 2u);
    EXPECT_EQ(r.mesh.skeleton.bones[1].name, "Neck");
    EXPECT_EQ(r.mesh.skeleton.bones[1].parent, 0);
    EXPECT_EQ(r.mesh.skeleton.bones[1].rest.position, glm::vec3(0.5f, 0, 0));
    ASSERT_EQ(r.mesh.skeleton.inverseRest.size(), 2u) << "ready to skin";
    ASSERT_EQ(r.mesh.vertices.size(), 3u);
    EXPECT_EQ(r.mesh.vertices[1].weights[1], 127);
    EXPECT_EQ(r.mesh.vertices[2].colour, 0xFF0000FFu);
    EXPECT_EQ(r.mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(SkinnedMeshFile, DamagedFilesAreRefusedWithTheReason) {
    using Bytes = std::vector<std::uint8_t>;
    const Bytes good = writeSkinnedMesh(smallMesh());
    // Offsets into the good file: 8 magic, 3 counts, then per bone 1 + 4 (the name) + 4 + 28,
    // per vertex 24 + 4 + 4 (bones at 28) + 4 (weights at 32).
    const std::size_t counts = 8, bone0 = 20, bone1 = bone0 + 37;
    const std::size_t vertices = bone1 + 37, vertexSize = 36;
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    for (const Case& c : {
             Case{"empty", {}, "does not start with CRSKIN1"},
             Case{"another file", patched(0, {'P', 'K'}), "does not start with CRSKIN1"},
             Case{"no bones", patched(counts, {0, 0, 0, 0}), "0 bones"},
             Case{"too many bones", patched(counts, {49, 0, 0, 0}), "49 bones (1 to 48"},
             Case{"a partial triangle", patched(counts + 8, {4, 0, 0, 0}), "4 indices"},
             Case{"a nameless bone", patched(bone0, {0}), "bone 0: a name of 0 bytes"},
             Case{"a bone its own parent", patched(bone1 + 5, {1, 0, 0, 0}),
                  "parent 1 is not an earlier bone"},
             Case{"two bones of one name", patched(bone1 + 1, {'R', 'o', 'o', 't'}),
                  "a second bone named \"Root\""},
             Case{"a rotation of zero", patched(bone1 + 21, Bytes(16, 0)), "not a finite"},
             Case{"weights short of 255", patched(vertices + 32, {200, 0, 0, 0}),
                  "vertex 0: weights summing to 200"},
             Case{"a bone past the skeleton", patched(vertices + vertexSize + 28, {0, 7}),
                  "vertex 1: bone 7 of a skeleton of 2"},
             Case{"an index past the vertices", patched(good.size() - 4, {3, 0, 0, 0}),
                  "index 2 is 3, past the 3 vertices"},
             Case{"bytes after the end", trailing, "1 bytes after the indices"},
         }) {
        const SkinnedMeshResult r = parseSkinnedMesh(c.bytes, "horse.skin");
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error.rfind("horse.skin: ", 0), 0u) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
        EXPECT_TRUE(r.mesh.vertices.empty() && r.mesh.skeleton.bones.empty()) << c.what;
    }
    // Cut anywhere, the file is refused rather than read past its end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const SkinnedMeshResult r =
            parseSkinnedMesh(std::span<const std::uint8_t>(good.data(), n), "cut.skin");
        EXPECT_FALSE(r.ok()) << "cut at " << n;
    }
    EXPECT_NE(loadSkinnedMeshFile("/nonexistent/horse.skin").error.find("/nonexistent/horse.skin"),
              std::string::npos);
}

// The two horses as shipped: within the triangle budget, one skeleton for both, and every bone
// the horse clips pose is a bone of it (a misspelt one would silently never move).
TEST(ShippedHorses, ShareOneSkeletonThatTheClipsPose) {
    const ClipSetResult clips = loadClipSetFile(CR_CONTENT_DIR "/anims/horse.json");
    ASSERT_TRUE(clips.ok()) << clips.error;
    std::vector<std::string> names;
    for (const char* horse : {"horse_chestnut", "horse_grey"}) {
        const SkinnedMeshResult& r = skinnedMesh(CR_CONTENT_DIR, horse);
        ASSERT_TRUE(r.ok()) << r.error;
        const std::size_t triangles = r.mesh.indices.size() / 3;
        EXPECT_GE(triangles, 3000u) << horse;
        EXPECT_LE(triangles, 10000u) << horse;
        const Bounds b = skinnedMeshBounds(r.mesh);
        EXPECT_NEAR(b.min.y, 0.0f, 0.02f) << horse << ": hooves on the ground";
        EXPECT_GT(b.max.z - b.min.z, 2.0f) << horse << ": nose to tail";
        std::vector<std::string> these;
        for (const auto& bone : r.mesh.skeleton.bones)
            these.push_back(bone.name);
        if (names.empty()) names = these;
        EXPECT_EQ(these, names) << horse;
        for (const AnimationClip& clip : clips.clips) {
            for (const AnimationTrack& track : clip.tracks) {
                ASSERT_EQ(track.target.rfind("Body/", 0), 0u) << track.target;
                EXPECT_GE(r.mesh.skeleton.find(track.target.substr(5)), 0)
                    << clip.name << " poses " << track.target << ", not a bone of " << horse;
            }
        }
    }
}

}  // namespace
}  // namespace cr::render
