#pragma once
// The Bullet queries the controller makes with its capsule: sweeps against solid colliders,
// penetration contacts, exact distance to one trigger zone and a sweep against one zone.
// Internal to the physics library.
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

namespace cr::physics {
class CollisionWorld;
}

namespace cr::physics::detail {

// First solid surface met by a sweep.
struct SweepHit {
    float distance = 0.0f;               // along the sweep, from its start
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // surface normal, pointing toward the capsule
    glm::vec3 point{0.0f};               // contact point on the surface
};

// A solid collider the capsule sinks into.
struct Penetration {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // direction that pushes the capsule out
    float depth = 0.0f;                  // positive
    const btCollisionObject* collider = nullptr;
};

class CapsuleQuery {
  public:
    CapsuleQuery(float radius, float height);
    CapsuleQuery(const CapsuleQuery&) = delete;
    CapsuleQuery& operator=(const CapsuleQuery&) = delete;

    float radius() const { return shape_.getRadius(); }
    float halfHeight() const { return shape_.getHalfHeight() + shape_.getRadius(); }

    // Sweeps the capsule centre from `from` to `to` against solid colliders only.
    std::optional<SweepHit> sweep(const CollisionWorld& world, const glm::vec3& from,
                                  const glm::vec3& to) const;
    // Solid colliders the capsule at `centre` penetrates deeper than `slop`, the deepest
    // contact per collider. The span stays valid until the next call.
    std::span<const Penetration> penetrations(CollisionWorld& world, const glm::vec3& centre,
                                              float slop);
    // Signed distance from the capsule at `centre` to a convex object: negative inside (-1 when
    // deeper than the capsule radius, where only the sign is known).
    float distanceTo(const btCollisionObject& object, const glm::vec3& centre) const;
    // Fraction of the motion from `from` to `to` at which the capsule first touches `object`.
    std::optional<float> sweepAgainst(const btCollisionObject& object, const glm::vec3& from,
                                      const glm::vec3& to) const;

    // Normal of the first solid surface a ray from `from` to `to` meets, if it starts outside it.
    static std::optional<glm::vec3> surfaceNormal(const CollisionWorld& world,
                                                  const glm::vec3& from, const glm::vec3& to);

  private:
    btCapsuleShape shape_;
    btCollisionObject object_;  // stand-in for contact tests; never added to the world
    std::vector<Penetration> penetrations_;
};

}  // namespace cr::physics::detail
