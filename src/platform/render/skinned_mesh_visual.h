#pragma once
// A drawn object with a skeleton ("SkinnedMeshVisual"): a skinned mesh (content/meshes/NAME.skin)
// whose bones a ClipPlayer on it or above it poses by name, drawn as MeshVisual draws.
//
// Scene fields: mesh (a skinned mesh asset), material, color, castShadow as for MeshVisual. It is
// never static: it moves every frame.
//
// The skeleton is read with the mesh the first time a bone is asked for, whether or not anything
// is drawn (so poses work headless and in tests). Bones start in their rest pose and keep the
// last pose a clip gave them. A mesh that cannot be read has no bones and is not drawn; the
// content check names the file and its fault.
#include <string_view>
#include <vector>

#include "platform/anim/bone_pose_target.h"
#include "platform/anim/skeleton.h"
#include "platform/render/mesh_visual.h"

namespace cr {

class SkinnedMeshVisual : public MeshVisual, public BonePoseTarget {
  public:
    int boneIndex(std::string_view name) const override;
    void setBonePose(int bone, const TrackPose& pose) override;
    std::span<const glm::vec4> bonePalette() override;

    // The bones' current pose relative to their parents; empty while the mesh is unreadable.
    const std::vector<BoneTransform>& pose() const;
    // The skeleton of the mesh; nullptr while it cannot be read.
    const Skeleton* skeleton() const;

  private:
    // Reads the skeleton when `mesh` names another one than was read.
    void load() const;

    mutable std::string loadedName_;
    mutable bool loaded_ = false;
    mutable const Skeleton* skeleton_ = nullptr;
    mutable std::vector<BoneTransform> pose_;
    std::vector<glm::vec4> palette_;
};

}  // namespace cr
