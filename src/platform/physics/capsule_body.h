#pragma once
// The capsule character controller as a scene component ("CapsuleBody"): an upright capsule that
// moves its object by a displacement, sliding along colliders and stepping up low ledges. The
// object's trigger-zone contacts are delivered to the object's components (onContact) after the
// phase in which the move happened.
//
// Scene fields: height, radius, center, skinWidth, stepOffset, slopeLimit.
// Disabling the component disables the controller: it does not move and makes no contacts.
//
// The object's world position is the truth between moves: a move that finds the object somewhere
// other than where the last move (or the enabling) left it starts from the object's new place
// (a teleport, no sweep; zones at the new place are reported by that move). After the move the
// controller's position is written back to the object. The capsule keeps its own size whatever
// the object's scale, and stays upright whatever its rotation.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/physics/capsule_controller.h"

namespace cr {

class CapsuleMotor;

struct MoveFlags {
    bool sides = false;
    bool above = false;
    bool below = false;
};

class CapsuleBody : public Component {
  public:
    CapsuleBody();
    ~CapsuleBody() override;

    float height = 2.0f;
    float radius = 0.5f;
    glm::vec3 center{0.0f, 1.0f, 0.0f};
    float skinWidth = 0.02f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;

    // Moves by `displacement` (scene units) as far as colliders allow. Does nothing while the
    // component is disabled or its object inactive.
    MoveFlags move(const glm::vec3& displacement);
    // True when the capsule touched ground below it during its most recent move.
    bool isGrounded() const;

    // The controller underneath, for tests and tools (its settings are the fields as of the
    // latest move).
    const physics::CapsuleController& controller() const { return controller_; }

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend class CapsuleMotor;

    // Readies the controller for a move: null when the body cannot move now (not live, or the
    // world has no physics); otherwise the fields are applied, a placed object is followed and
    // the collision world to move in is returned. Every successful call is followed by endMove.
    physics::CollisionWorld* beginMove();
    // Writes the position back to the object and queues the zones the move entered.
    void endMove();
    physics::CapsuleSettings fieldSettings() const;

    physics::CapsuleController controller_;
    physics::CapsuleSettings applied_;  // the fields the controller's settings were made from
    glm::vec3 placedAt_{0.0f};          // the object's position as the latest move left it
};

}  // namespace cr
