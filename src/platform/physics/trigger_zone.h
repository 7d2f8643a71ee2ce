#pragma once
// A trigger zone ("TriggerZone"): a box that never blocks. When a CapsuleBody's capsule starts
// to overlap it, the body's object gets a contact naming the zone's object, whose tag says what
// the zone means (the tag is read when the contact is delivered, so retagging takes effect for
// the next contact). The box follows the object like a SolidBox's.
//
// Scene fields: size (default 1, 1, 1), center (offset in the object's own space).
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/physics/static_collider.h"

namespace cr {

class World;

class TriggerZone : public StaticCollider {
  public:
    glm::vec3 size{1.0f, 1.0f, 1.0f};
    glm::vec3 center{0.0f, 0.0f, 0.0f};

    ColliderPlacement placement() const override;
    ShapeFields shapeFields() const override { return {size, center}; }

    // The value the zone carries in the collision world: this component's slot and generation,
    // so a value outlives nothing it names.
    std::uint64_t userValue() const;
    // The zone component a value names in `world` (live or not), or nullptr once it is gone.
    static TriggerZone* fromUserValue(const World& world, std::uint64_t value);
};

}  // namespace cr
