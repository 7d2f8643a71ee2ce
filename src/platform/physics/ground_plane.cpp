/*
 * Declares the component through a file-level constant and describes its collider as a plane,
 * taking only the entity's y position.
 */
#include "platform/physics/ground_plane.h"

#include "platform/core/component_type.h"
#include "platform/core/entity.h"

namespace cr {

namespace {
const ComponentDeclaration<GroundPlane> kDeclaration("GroundPlane", [](auto&) {});
}  // namespace

ColliderPlacement GroundPlane::placement() const {
    ColliderPlacement p;
    p.kind = ColliderPlacement::Kind::Plane;
    p.height = entity().position().y;
    return p;
}

}  // namespace cr
