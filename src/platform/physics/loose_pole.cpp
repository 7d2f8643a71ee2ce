/*
 * Turns a pole that the physics holds nothing of into a falling box body when it is released.
 * release() makes the body and attaches the pole to the PhysicsSystem, whose pole step calls
 * followBody() to copy the body's place to the object. Whether the pole is loose is read from
 * body_ alone, and onDisabled() takes the pole out of the system again.
 */
#include "platform/physics/loose_pole.h"

#include <cmath>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/static_collider.h"

namespace cr {

namespace {
const ComponentDeclaration<LoosePole> kDeclaration("LoosePole", [](auto& d) {
    d.field("size", &LoosePole::size);
    d.field("mass", &LoosePole::mass);
    d.expect("size is not zero on any axis", [](const LoosePole& p) {
        return p.size.x != 0.0f && p.size.y != 0.0f && p.size.z != 0.0f;
    });
    d.expect("mass is positive", [](const LoosePole& p) { return p.mass > 0.0f; });
});
}  // namespace

bool LoosePole::release(const glm::vec3& impulse, const glm::vec3& at) {
    // A second release would overwrite body_ and lose the id of the body already falling.
    if (isLoose() || !isLive()) return false;
    PhysicsSystem* physics = world().system<PhysicsSystem>();
    if (physics == nullptr) return false;
    physics::CollisionWorld& collision = physics->collisionWorld();
    // No centre offset, so the body's centre is the object's own origin and followBody() can write
    // it straight back as the position.
    body_ = collision.addLooseBox(worldBox(entity(), size, glm::vec3(0.0f)), mass);
    if (!body_.valid()) {
        world().log("warning: LoosePole on \"" + entity().path() +
                    "\" has an unusable size or mass; it stays in its cups");
        return false;
    }
    collision.push(body_, impulse, at);
    physics->attach(*this);
    return true;
}

bool LoosePole::isResting() const {
    const PhysicsSystem* physics = world().system<PhysicsSystem>();
    return physics != nullptr && physics->collisionWorld().isResting(body_);
}

void LoosePole::onDisabled() {
    if (!isLoose()) return;
    // detach() removes the body by body_, so the id may be cleared only afterwards.
    if (PhysicsSystem* physics = world().system<PhysicsSystem>()) physics->detach(*this);
    body_ = {};
}

void LoosePole::followBody() {
    const PhysicsSystem* physics = world().system<PhysicsSystem>();
    const auto box = physics ? physics->collisionWorld().looseBox(body_) : std::nullopt;
    if (!box) return;
    entity().setPosition(box->centre);
    entity().setRotation(box->rotation);
}

}  // namespace cr
