/*
 * Records the local transforms from an object up to its root and compares them later, stopping at
 * the first difference.
 */
#include "platform/physics/transform_stamp.h"

#include "platform/core/entity.h"

namespace cr {

void TransformStamp::record(const Entity& entity) {
    chain_.clear();
    for (const Entity* e = &entity; e != nullptr; e = e->parent()) {
        chain_.push_back({e->slotId(), e->localPosition(), e->localRotation(), e->localScale()});
    }
}

bool TransformStamp::matches(const Entity& entity) const {
    std::size_t i = 0;
    for (const Entity* e = &entity; e != nullptr; e = e->parent(), ++i) {
        // More ancestors now than were recorded, or an empty record after clear().
        if (i == chain_.size()) return false;
        const Link& link = chain_[i];
        if (!(link.object == e->slotId()) || link.position != e->localPosition() ||
            link.rotation != e->localRotation() || link.scale != e->localScale()) {
            return false;
        }
    }
    // Fewer ancestors than recorded, as when the object was taken off its parent, is a change too.
    return i == chain_.size();
}

}  // namespace cr
