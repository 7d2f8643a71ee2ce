#pragma once
// A drawn object ("MeshVisual"): a mesh in a material, placed by its object's world transform.
//
// Scene fields:
//   mesh        a mesh asset: a built-in shape (box, cylinder, sphere, capsule, cone, plane) or a
//               file under content/meshes/
//   material    a material asset (content/materials/NAME.json); none: plain white, lit
//   color       [r, g, b, a] replacing the material's base colour; all zero (the default) keeps
//               the material's own
//   static      part of the scenery: merged with the scene's other static visuals into a few
//               large batches. Such an object must not move; the batches are rebuilt only when a
//               static visual turns on or off (its object activated or deactivated) or its mesh,
//               material or far version changes
//   castShadow  a soft blob shadow on the ground under it (see SceneLight.groundHeight)
//   farDistance metres from the camera from which `farMesh` is drawn instead of `mesh`; 0 (the
//               default): `mesh` at every distance. Distant scenery costs the renderer by its
//               triangles more than by its few pixels, so details too small to see there go
//   farMesh     the coarser mesh drawn from farDistance on; none: nothing is drawn there
#include <span>
#include <string>

#include <glm/vec4.hpp>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"
#include "platform/render/handle.h"
#include "platform/render/mesh.h"

namespace cr {

class MeshVisual : public Component {
  public:
    AssetRef<MeshAsset> mesh;
    AssetRef<MaterialAsset> material;
    glm::vec4 color{0.0f};
    bool isStatic = false;
    bool castShadow = false;
    AssetRef<MeshAsset> farMesh;
    float farDistance = 0.0f;

    bool overridesColor() const { return color != glm::vec4(0.0f); }

    // The skinning matrices a skinned mesh is drawn in (see SkinnedMeshVisual); empty for a
    // rigid visual.
    virtual std::span<const glm::vec4> bonePalette() { return {}; }

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class RenderSystem;
    // What the names resolved to last time, so a frame does no name lookups for visuals whose
    // fields did not change.
    struct Resolved {
        std::string mesh;
        std::string material;
        glm::vec4 color{0.0f};
        std::string farMesh;
        float farDistance = 0.0f;
        bool valid = false;
        render::MeshId meshId{};
        render::MeshId farMeshId{};  // none with farDistance > 0: nothing drawn from there on
        render::Bounds bounds{};
        render::MaterialId materialId{};
    };
    Resolved resolved_;
};

}  // namespace cr
