/*
 * Computes the matrices that carry a mesh along with its bones. finish() stores the inverse of
 * each bone's rest matrix; palette() sends a pose through the same worldMatrices() and multiplies
 * by those inverses, so a bone left in its rest pose moves nothing. After a change to the bones or
 * their rest transforms, finish() has to run again before palette(). skinPoint() reads the rows
 * palette() wrote.
 */
#include "platform/anim/skeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace cr {

namespace {

// The rotation applies first and the translation second; swapped, the rotation would swing the
// position round the parent's origin.
glm::mat4 toMatrix(const BoneTransform& t) {
    return glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation);
}

}  // namespace

void Skeleton::finish() {
    const std::vector<glm::mat4> world = worldMatrices(restPose());
    inverseRest.resize(world.size());
    for (std::size_t i = 0; i < world.size(); ++i)
        inverseRest[i] = glm::inverse(world[i]);
}

int Skeleton::find(std::string_view name) const {
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::vector<BoneTransform> Skeleton::restPose() const {
    std::vector<BoneTransform> pose;
    pose.reserve(bones.size());
    for (const Bone& b : bones)
        pose.push_back(b.rest);
    return pose;
}

std::vector<glm::mat4> Skeleton::worldMatrices(const std::vector<BoneTransform>& pose) const {
    std::vector<glm::mat4> world(bones.size(), glm::mat4(1.0f));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Bones beyond the end of a short pose keep their rest transform, and surplus entries are
        // ignored.
        const glm::mat4 local = toMatrix(i < pose.size() ? pose[i] : bones[i].rest);
        const int parent = bones[i].parent;
        // Parents come first, so world[parent] is already known; a bad index counts as a root.
        world[i] =
            parent >= 0 && std::size_t(parent) < i ? world[std::size_t(parent)] * local : local;
    }
    return world;
}

void Skeleton::palette(const std::vector<BoneTransform>& pose, std::vector<glm::vec4>& out) const {
    const std::vector<glm::mat4> world = worldMatrices(pose);
    out.resize(bones.size() * 3);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // A bone without a stored inverse gets the identity, so its vertices stay put.
        const glm::mat4 skin = i < inverseRest.size() ? world[i] * inverseRest[i] : glm::mat4(1.0f);
        // glm is column-major: row r is (m[0][r], m[1][r], m[2][r], m[3][r]).
        for (int r = 0; r < 3; ++r)
            out[i * 3 + std::size_t(r)] = glm::vec4(skin[0][r], skin[1][r], skin[2][r], skin[3][r]);
    }
}

glm::vec3 skinPoint(const std::vector<glm::vec4>& palette, const int bones[4],
                    const float weights[4], glm::vec3 p) {
    glm::vec4 rows[3] = {glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f)};
    for (int k = 0; k < 4; ++k) {
        const std::size_t base = std::size_t(bones[k]) * 3;
        // Bone 2 uses rows 6 to 8, so it counts only if the palette holds at least 9.
        if (weights[k] == 0.0f || bones[k] < 0 || base + 2 >= palette.size()) continue;
        for (std::size_t r = 0; r < 3; ++r)
            rows[r] += weights[k] * palette[base + r];
    }
    const glm::vec4 p4(p, 1.0f);
    return {glm::dot(rows[0], p4), glm::dot(rows[1], p4), glm::dot(rows[2], p4)};
}

}  // namespace cr
