/*
 * Declares MeshVisual's scene fields with the checks on their values, and keeps the render
 * system's set of visuals in step with which of them are enabled.
 */
#include "platform/render/mesh_visual.h"

#include <cmath>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace cr {

namespace {
const ComponentDeclaration<MeshVisual> kDeclaration("MeshVisual", [](auto& d) {
    d.field("mesh", &MeshVisual::mesh);
    d.field("material", &MeshVisual::material);
    d.field("color", &MeshVisual::color);
    d.field("static", &MeshVisual::isStatic);
    d.field("castShadow", &MeshVisual::castShadow);
    d.field("farMesh", &MeshVisual::farMesh);
    d.field("farDistance", &MeshVisual::farDistance);
    d.expect("has a mesh", [](const MeshVisual& v) { return !v.mesh.empty(); });
    // The comparison alone would already fail NaN; isfinite is there to refuse infinity too.
    d.expect("farDistance is 0 or more", [](const MeshVisual& v) {
        return std::isfinite(v.farDistance) && v.farDistance >= 0.0f;
    });
});
}  // namespace

void MeshVisual::onEnabled() {
    // A world without a render system is allowed: the visual is then simply not registered.
    if (RenderSystem* rs = world().system<RenderSystem>()) rs->addVisual(*this);
}

void MeshVisual::onDisabled() {
    if (RenderSystem* rs = world().system<RenderSystem>()) rs->removeVisual(*this);
}

}  // namespace cr
