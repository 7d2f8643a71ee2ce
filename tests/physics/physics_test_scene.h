#pragma once
// Small scenes shared by the physics tests.
#include <glm/vec3.hpp>

#include "platform/physics/capsule_controller.h"
#include "platform/physics/collision_world.h"

namespace cr::physics::testing {

enum class Ground { Plane, Box };

// Ground with its top at y = 0, either an endless plane or a large thin box.
inline ColliderId addGround(CollisionWorld& world, Ground ground) {
    if (ground == Ground::Plane) return world.addGroundPlane(0.0f);
    return world.addBox({{0.0f, -0.5f, 0.0f}, {1, 0, 0, 0}, {200.0f, 0.5f, 200.0f}});
}

// Axis-aligned solid box given by its min and max corners.
inline ColliderId addBlock(CollisionWorld& world, const glm::vec3& lo, const glm::vec3& hi) {
    return world.addBox({(lo + hi) * 0.5f, {1, 0, 0, 0}, (hi - lo) * 0.5f});
}

// Lets the controller fall onto whatever is below and settle there.
inline void settle(CollisionWorld& world, CapsuleController& controller, int moves = 5) {
    for (int i = 0; i < moves; ++i)
        controller.move(world, {0.0f, -0.2f, 0.0f});
}

// Walks `moves` steps of `step` each, with a small downward push like a grounded rider.
inline void walk(CollisionWorld& world, CapsuleController& controller, const glm::vec3& step,
                 int moves) {
    for (int i = 0; i < moves; ++i)
        controller.move(world, step + glm::vec3(0.0f, -0.02f, 0.0f));
}

}  // namespace cr::physics::testing
