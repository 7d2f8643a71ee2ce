/*
 * Declares the scene fields of a solid box and works out its placement from the object's current
 * world transform.
 */
#include "platform/physics/solid_box.h"

#include "platform/core/component_type.h"
#include "platform/core/entity.h"

namespace cr {

namespace {
const ComponentDeclaration<SolidBox> kDeclaration("SolidBox", [](auto& d) {
    d.field("size", &SolidBox::size);
    d.field("center", &SolidBox::center);
    // Negative sizes pass, since worldBox() takes their magnitude.
    d.expect("size is not zero on any axis", [](const SolidBox& b) {
        return b.size.x != 0.0f && b.size.y != 0.0f && b.size.z != 0.0f;
    });
});
}  // namespace

ColliderPlacement SolidBox::placement() const {
    return {ColliderPlacement::Kind::Solid, worldBox(entity(), size, center), 0.0f};
}

}  // namespace cr
