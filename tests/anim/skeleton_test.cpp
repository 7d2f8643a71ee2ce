// Skeletons: the rest pose skins every vertex to where it is, a turned bone carries its own
// vertices and its children's about its joint, and blended weights land in between.
#include "platform/anim/skeleton.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation_clip.h"

namespace cr {
namespace {

// A leg hanging from a hip at y 2: Hip (root), Knee at y 1, Foot at y 0.
Skeleton leg() {
    Skeleton s;
    s.bones = {{"Hip", -1, {{0, 2, 0}}}, {"Knee", 0, {{0, -1, 0}}}, {"Foot", 1, {{0, -1, 0}}}};
    s.finish();
    return s;
}

glm::vec3 skinned(const std::vector<glm::vec4>& palette, int bone, glm::vec3 p) {
    const int bones[4] = {bone, 0, 0, 0};
    const float weights[4] = {1, 0, 0, 0};
    return skinPoint(palette, bones, weights, p);
}

TEST(Skeleton, PosesCarryVerticesAboutTheirJoints) {
    const Skeleton s = leg();
    EXPECT_EQ(s.find("Knee"), 1);
    EXPECT_EQ(s.find("Tail"), -1);
    const glm::vec3 shin(0, 0.5f, 0), toe(0, 0, 0.2f);

    std::vector<glm::vec4> palette;
    s.palette(s.restPose(), palette);
    ASSERT_EQ(palette.size(), 9u);
    EXPECT_LT(glm::distance(skinned(palette, 1, shin), shin), 1e-6f) << "rest: where it is";

    struct Case {
        const char* what;
        int bone;          // turned 90 degrees about x (a hanging limb swings back)
        int vertexBone;    // the bone the vertex follows
        glm::vec3 vertex;  // in the rest pose
        glm::vec3 expected;
    };
    for (const Case& c : {
             Case{"the knee turns the shin below it", 1, 1, shin, {0, 1, -0.5f}},
             Case{"the hip turns the knee's vertices with it", 0, 1, shin, {0, 2, -1.5f}},
             Case{"and the foot's, two levels down", 0, 2, toe, {0, 1.8f, -2}},
             Case{"a turned child leaves its parent's vertices", 2, 1, shin, shin},
         }) {
        std::vector<BoneTransform> pose = s.restPose();
        pose[std::size_t(c.bone)].rotation = eulerDegreesToQuat({90, 0, 0});
        s.palette(pose, palette);
        EXPECT_LT(glm::distance(skinned(palette, c.vertexBone, c.vertex), c.expected), 1e-5f)
            << c.what;
    }
}

TEST(Skeleton, WeightsBlendAndBonesOutOfTheSkeletonAreIgnored) {
    const Skeleton s = leg();
    std::vector<BoneTransform> pose = s.restPose();
    pose[1].position += glm::vec3(1, 0, 0);  // the knee moved 1 m sideways
    std::vector<glm::vec4> palette;
    s.palette(pose, palette);
    const glm::vec3 p(0, 1, 0);
    const int bones[4] = {0, 1, 0, 0};
    const float half[4] = {0.5f, 0.5f, 0, 0};
    EXPECT_LT(glm::distance(skinPoint(palette, bones, half, p), glm::vec3(0.5f, 1, 0)), 1e-6f);
    const int outside[4] = {1, 40, -1, 0};
    const float all[4] = {1.0f, 0.5f, 0.5f, 0};
    EXPECT_LT(glm::distance(skinPoint(palette, outside, all, p), glm::vec3(1, 1, 0)), 1e-6f);
}

}  // namespace
}  // namespace cr
