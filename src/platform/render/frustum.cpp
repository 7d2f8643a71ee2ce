/*
 * Turns a view-projection matrix into six inward-facing planes, then rejects a box or sphere as
 * soon as it lies wholly behind one of them.
 */
#include "platform/render/frustum.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace cr::render {

Frustum::Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns
    // Clip space needs -w <= x <= w, so row 3 plus row 0 and row 3 minus row 0 are the left and
    // right planes; y and z follow alike.
    planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : planes_) {
        const float length = glm::length(glm::vec3(p));
        // Unit normals make the plane result a true distance, which the sphere test compares with
        // its radius.
        if (length > 0.0f) p /= length;
    }
}

bool Frustum::intersectsBox(const Bounds& box) const {
    for (const glm::vec4& p : planes_) {
        // The corner furthest along the plane's inward normal.
        const glm::vec3 corner(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                               p.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(p), corner) + p.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::intersectsSphere(glm::vec3 centre, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace cr::render
