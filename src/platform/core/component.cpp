/*
 * Links a component to its entity's world, which is told of enabled changes and runs the routines.
 */
#include "platform/core/component.h"

#include "platform/core/component_type.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace cr {

Component::~Component() = default;

World& Component::world() const {
    return entity_->world();
}

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without an entity there is no world to tell, so only the flag changes.
    if (entity_) entity_->world().componentEnabledChanged(*this);
}

const std::string& Component::typeName() const {
    static const std::string unnamed = "(undeclared component)";
    return type_ ? type_->name : unnamed;
}

void Component::startRoutine(Routine routine) {
    world().startRoutine(*this, std::move(routine));
}

}  // namespace cr
