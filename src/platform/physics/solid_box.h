#pragma once
// A static box collider ("SolidBox"): blocks capsule bodies. Its box follows the object's world
// position, rotation and scale (see worldBox).
//
// Scene fields: size (default 1, 1, 1), center (offset in the object's own space).
#include <glm/vec3.hpp>

#include "platform/physics/static_collider.h"

namespace cr {

class SolidBox : public StaticCollider {
  public:
    glm::vec3 size{1.0f, 1.0f, 1.0f};
    glm::vec3 center{0.0f, 0.0f, 0.0f};

    ColliderPlacement placement() const override;
    ShapeFields shapeFields() const override { return {size, center}; }
};

}  // namespace cr
