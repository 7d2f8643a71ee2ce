#pragma once
// The capsule character controller as a scene component ("CapsuleBody"): an upright capsule that
// moves its object by a displacement, sliding along colliders and stepping up low ledges. The
// object's trigger-zone contacts are delivered to the object's components (onContact) after the
// phase in which the move happened.
//
// Scene fields: height, radius, center, skinWidth, stepOffset, slopeLimit.
// Disabling the component disables the controller: it does not move and makes no contacts.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace cr {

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

    // (implementation state is private; see capsule_body.cpp)
};

}  // namespace cr
