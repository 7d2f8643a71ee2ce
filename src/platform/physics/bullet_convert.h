#pragma once
// glm <-> Bullet conversions, for this library's own sources only (keeps Bullet out of the public
// headers).
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace cr::physics::detail {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform translation(const glm::vec3& v) {
    return btTransform(btQuaternion::getIdentity(), toBt(v));
}

}  // namespace cr::physics::detail
