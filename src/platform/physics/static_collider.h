#pragma once
// The base of the components that put a collider that stands still into the collision world:
// SolidBox, GroundPlane and TriggerZone. The collider is there while the component is live; the
// PhysicsSystem places it from the object's world transform and moves it when the object moved.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/physics/collider_id.h"
#include "platform/physics/collision_world.h"
#include "platform/physics/transform_stamp.h"

namespace cr {

class Entity;
class PhysicsSystem;

// Where and what a static collider should be.
struct ColliderPlacement {
    enum class Kind { Solid, Trigger, Plane };
    Kind kind = Kind::Solid;
    physics::BoxShape box;  // Solid and Trigger
    float height = 0.0f;    // Plane
};

// A box of `size` whose centre sits at `center` in the object's own space, carried by the
// object's world transform: the world position and rotation, and the world scale along each of
// the box's own axes (taken from the world matrix, so a scaled parent counts too). Negative
// scales and sizes count by their magnitude.
physics::BoxShape worldBox(const Entity& entity, const glm::vec3& size, const glm::vec3& center);

class StaticCollider : public Component {
  public:
    // The collider in the collision world; invalid while the component is not live or its
    // shape cannot be made (a box with an empty size).
    physics::ColliderId colliderId() const { return id_; }
    // What the collider should be now, from the object's transform and the fields.
    virtual ColliderPlacement placement() const = 0;

    // The fields that shape the collider (none for a plane), compared to notice edits.
    struct ShapeFields {
        glm::vec3 size{0.0f};
        glm::vec3 center{0.0f};
        friend bool operator==(const ShapeFields&, const ShapeFields&) = default;
    };
    virtual ShapeFields shapeFields() const { return {}; }

    // False when the object, an ancestor or a shaping field changed since the latest placement
    // (a cheap test: no world transform is worked out).
    bool unchangedSincePlaced() const {
        return placedFields_ == shapeFields() && stamp_.matches(entity());
    }

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class PhysicsSystem;
    physics::ColliderId id_;
    ColliderPlacement placed_;  // what id_ was made or last moved with
    TransformStamp stamp_;      // the object's transform chain at the latest placement
    ShapeFields placedFields_;
    bool warned_ = false;  // an unusable shape was reported once
};

}  // namespace cr
