#pragma once
// A pole that lies in its cups until it is knocked ("LoosePole"). At rest it is nothing to the
// physics: no body, no step. release() turns it into a loose box of its size (a Bullet rigid
// body, see CollisionWorld::addLooseBox) that falls onto the ground and the solid colliders,
// tumbles, rolls and comes to rest; from then on every fixed step writes the body's place to the
// object. A released pole stays loose until its object goes (a scene load brings the poles back
// in their cups).
//
// The pole's visual moves from the knock on, so a MeshVisual drawn with the static batch must be
// taken out of it by whoever releases the pole (a static visual must not move).
//
// Scene fields: size (default 1, 1, 1: the built-in box mesh; in the object's own space, scaled
// like a SolidBox's), mass (kilograms, default 12: a 4 m wooden pole).
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/physics/collider_id.h"

namespace cr {

class LoosePole : public Component {
  public:
    glm::vec3 size{1.0f, 1.0f, 1.0f};
    float mass = 12.0f;

    // Makes the pole a falling body and pushes it by `impulse` (kilogram metres a second) at
    // world point `at`. False (and nothing happens) when it is loose already, not live, the world
    // has no physics or its box cannot be made.
    bool release(const glm::vec3& impulse, const glm::vec3& at);
    bool isLoose() const { return body_.valid(); }
    // True once a released pole lies still (its body sleeps).
    bool isResting() const;
    physics::ColliderId bodyId() const { return body_; }

  protected:
    void onDisabled() override;

  private:
    friend class PhysicsSystem;
    // Puts the object where its body is.
    void followBody();

    physics::ColliderId body_;
};

}  // namespace cr
