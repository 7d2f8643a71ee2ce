#include "platform/physics/static_collider.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace cr {

physics::BoxShape worldBox(const Entity& entity, const glm::vec3& size, const glm::vec3& center) {
    const glm::mat4 m = entity.worldMatrix();
    // The world length of each of the box's own axes is the scale the object has along it.
    const glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                          glm::length(glm::vec3(m[2]))};
    physics::BoxShape box;
    box.centre = glm::vec3(m * glm::vec4(center, 1.0f));
    box.rotation = entity.rotation();
    box.halfExtents = 0.5f * glm::abs(size) * scale;
    return box;
}

void StaticCollider::onEnabled() {
    if (PhysicsSystem* physics = world().system<PhysicsSystem>()) physics->attach(*this);
}

void StaticCollider::onDisabled() {
    if (PhysicsSystem* physics = world().system<PhysicsSystem>()) physics->detach(*this);
}

}  // namespace cr
