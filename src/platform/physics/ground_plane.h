#pragma once
// An endless ground plane ("GroundPlane"), facing up at the object's world height. The object's
// rotation, scale and horizontal position do not matter.
//
// Scene fields: none.
#include "platform/physics/static_collider.h"

namespace cr {

class GroundPlane : public StaticCollider {
  public:
    ColliderPlacement placement() const override;
};

}  // namespace cr
