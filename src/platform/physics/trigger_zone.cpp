/*
 * Gives a trigger zone its placement, and packs its slot and generation into one number that can
 * be turned back into the component.
 */
#include "platform/physics/trigger_zone.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace cr {

namespace {
const ComponentDeclaration<TriggerZone> kDeclaration("TriggerZone", [](auto& d) {
    d.field("size", &TriggerZone::size);
    d.field("center", &TriggerZone::center);
    d.expect("size is not zero on any axis", [](const TriggerZone& z) {
        return z.size.x != 0.0f && z.size.y != 0.0f && z.size.z != 0.0f;
    });
});
}  // namespace

ColliderPlacement TriggerZone::placement() const {
    return {ColliderPlacement::Kind::Trigger, worldBox(entity(), size, center), 0.0f};
}

std::uint64_t TriggerZone::userValue() const {
    // Slot 3 with generation 7 gives 0x0000000300000007; the slot is widened first so the shift
    // keeps its bits.
    return (std::uint64_t{slotId().slot} << 32) | slotId().generation;
}

TriggerZone* TriggerZone::fromUserValue(const World& world, std::uint64_t value) {
    const auto slot = static_cast<std::uint32_t>(value >> 32);
    const auto generation = static_cast<std::uint32_t>(value & 0xffffffffu);
    // The cast gives nullptr both for no component and for one of another type.
    return dynamic_cast<TriggerZone*>(world.componentAt(slot, generation));
}

}  // namespace cr
