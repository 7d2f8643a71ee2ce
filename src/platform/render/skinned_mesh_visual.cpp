/*
 * Connects a drawn object to its cached skinned mesh and holds that object's own bone pose. Each
 * public method calls load first, so whichever comes first triggers the read, and a changed mesh
 * name takes effect at the next call. setBonePose edits the pose, and bonePalette converts it for
 * drawing.
 */
#include "platform/render/skinned_mesh_visual.h"

#include "platform/core/component_type.h"
#include "platform/render/render_assets.h"
#include "platform/render/skinned_mesh_file.h"

namespace cr {

namespace {

const render::SkinnedMeshResult& meshOf(const SkinnedMeshVisual& v) {
    return render::skinnedMesh(renderContentDir(), v.mesh.name);
}

using Self = SkinnedMeshVisual;
const ComponentDeclaration<Self> kDeclaration("SkinnedMeshVisual", [](auto& d) {
    // The fields are MeshVisual's, declared again for this type.
    d.field("mesh", static_cast<AssetRef<MeshAsset> Self::*>(&Self::mesh));
    d.field("material", static_cast<AssetRef<MaterialAsset> Self::*>(&Self::material));
    d.field("color", static_cast<glm::vec4 Self::*>(&Self::color));
    d.field("castShadow", static_cast<bool Self::*>(&Self::castShadow));
    // The file itself is checked (once, by file) with the content's mesh assets.
    d.expect("has a mesh", [](const Self& v) { return !v.mesh.empty(); });
});

}  // namespace

void SkinnedMeshVisual::load() const {
    // A failed load counts as loaded too, so it is not tried again until the name changes.
    if (loaded_ && loadedName_ == mesh.name) return;
    loaded_ = true;
    loadedName_ = mesh.name;
    // Cleared before the early returns, so switching to an unreadable mesh leaves no old bones
    // behind.
    skeleton_ = nullptr;
    pose_.clear();
    if (mesh.empty()) return;
    const render::SkinnedMeshResult& file = meshOf(*this);
    if (!file.ok()) return;
    // Points into the mesh cache, which keeps its entries for the run; objects with the same mesh
    // share it.
    skeleton_ = &file.mesh.skeleton;
    pose_ = skeleton_->restPose();
}

int SkinnedMeshVisual::boneIndex(std::string_view name) const {
    load();
    return skeleton_ ? skeleton_->find(name) : -1;
}

void SkinnedMeshVisual::setBonePose(int bone, const TrackPose& pose) {
    load();
    // Ignores the -1 that boneIndex gives for an unknown name, and any index while pose_ is empty.
    if (bone < 0 || std::size_t(bone) >= pose_.size()) return;
    if (pose.hasPosition) pose_[std::size_t(bone)].position = pose.position;
    if (pose.hasRotation) pose_[std::size_t(bone)].rotation = pose.rotation;
}

std::span<const glm::vec4> SkinnedMeshVisual::bonePalette() {
    load();
    if (!skeleton_) return {};
    skeleton_->palette(pose_, palette_);
    return palette_;
}

const std::vector<BoneTransform>& SkinnedMeshVisual::pose() const {
    load();
    return pose_;
}

const Skeleton* SkinnedMeshVisual::skeleton() const {
    load();
    return skeleton_;
}

}  // namespace cr
