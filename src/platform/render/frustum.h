#pragma once
// View-frustum tests used to skip objects that cannot be seen (or cannot cast into the shadow map).
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/mesh.h"

namespace cr::render {

class Frustum {
  public:
    // The six planes of a GL view-projection matrix (clip space -w..w on every axis).
    explicit Frustum(const glm::mat4& viewProjection);
    // Conservative: may keep a box that is just outside, never drops one that is inside.
    bool intersectsBox(const Bounds& box) const;
    bool intersectsSphere(glm::vec3 centre, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_;  // xyz normal pointing inwards, w offset
};

}  // namespace cr::render
