#pragma once
// A skeleton: bones with names, a parent each, and a rest pose; and the skinning matrices of a
// pose of it.
//
// Bones are listed parents first (a bone's parent has a lower index; -1 is a root). A bone's pose
// is its position and rotation relative to its parent, as a clip track gives them. The skinning
// matrix of a bone takes a vertex from where it sits in the rest pose to where the posed bone
// carries it: world(pose) * inverse(world(rest)), in the space of the mesh.
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cr {

// Enough bones for a horse and its rider, and few enough that the palette (three vectors a bone)
// leaves room for the other vertex uniforms within OpenGL ES 3.0's minimum of 224 vectors.
inline constexpr int kMaxBones = 48;

struct BoneTransform {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Skeleton {
    struct Bone {
        std::string name;
        int parent = -1;
        BoneTransform rest;
    };
    std::vector<Bone> bones;
    std::vector<glm::mat4> inverseRest;  // one per bone, filled by finish()

    // Fills inverseRest from the rest pose. Call once the bones are in place.
    void finish();
    // The index of the bone named `name`, or -1.
    int find(std::string_view name) const;
    // The rest pose, one transform per bone.
    std::vector<BoneTransform> restPose() const;
    // Each bone's transform in mesh space for a pose of one transform per bone.
    std::vector<glm::mat4> worldMatrices(const std::vector<BoneTransform>& pose) const;
    // The skinning matrices of `pose` as the vertex shader reads them: three rows (x, y and z
    // outputs, the fourth column the translation) per bone, `out` resized to 3 * bones.
    void palette(const std::vector<BoneTransform>& pose, std::vector<glm::vec4>& out) const;
};

// A vertex position skinned on the CPU the way the vertex shader does it: the weighted sum of
// the rows of up to four bones (weights summing to 1) applied to `p`. For tests and tools.
glm::vec3 skinPoint(const std::vector<glm::vec4>& palette, const int bones[4],
                    const float weights[4], glm::vec3 p);

}  // namespace cr
