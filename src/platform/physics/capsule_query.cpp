/*
 * Runs one capsule shape through Bullet's sweep, contact, GJK and ray queries and hands the
 * results back as plain floats and glm vectors. The queries over the whole world filter by group,
 * character against solid, and the sweep and contact callbacks also drop objects without contact
 * response. The two queries against a single object apply no filter, which is what lets them test
 * trigger zones. Contact tests go through a private collision object that is repositioned for each
 * call.
 */
#include "platform/physics/capsule_query.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <limits>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/collision_world.h"

namespace cr::physics::detail {

namespace {

// Closest solid hit; trigger zones are filtered out by group before any narrow-phase work.
struct SolidSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SolidSweepCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to) {
        m_collisionFilterGroup = kCharacterGroup;
        m_collisionFilterMask = kSolidGroup;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        // The base class is not called, so m_closestHitFraction stays as it was and an ignored
        // object cannot hide a solid one behind it.
        if (!result.m_hitCollisionObject->hasContactResponse()) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Deepest contact per solid collider.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const btCollisionObject* self, float slop, std::vector<Penetration>& out)
        : self_(self), slop_(slop), out_(out) {
        m_collisionFilterGroup = kCharacterGroup;
        m_collisionFilterMask = kSolidGroup;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet reports overlap as a negative distance: -0.002 becomes a depth of 0.002, kept
        // with a slop of 0.0001, while mere touching gives 0 and is skipped.
        const float depth = -point.getDistance();
        if (depth <= slop_) return 0.0f;
        // Bullet's normal points from object B toward object A; the pair may come either way.
        const bool selfIsA = a->getCollisionObject() == self_;
        const btCollisionObject* other =
            selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        if (!other->hasContactResponse()) return 0.0f;
        // Both branches give a normal pointing from the collider toward the capsule, the direction
        // in which recover() pushes.
        const Penetration found{toGlm(selfIsA ? point.m_normalWorldOnB : -point.m_normalWorldOnB),
                                depth, other};
        // One collider can report several contact points. Since recover() adds up the pushes,
        // keeping them all would push out several times for one overlap; depths of 0.01 and 0.03
        // leave only the 0.03 entry.
        auto it = std::find_if(out_.begin(), out_.end(),
                               [other](const Penetration& p) { return p.collider == other; });
        if (it == out_.end()) {
            out_.push_back(found);
        } else if (depth > it->depth) {
            *it = found;
        }
        return 0.0f;
    }

  private:
    const btCollisionObject* self_;
    float slop_;
    std::vector<Penetration>& out_;
};

}  // namespace

// Bullet's capsule height is the distance between the cap centres, so radius 0.5 and total height
// 2 give 1. A total below two radii is held at 0, which leaves a sphere.
CapsuleQuery::CapsuleQuery(float radius, float height)
    : shape_(radius, std::max(0.0f, height - 2.0f * radius)) {
    // object_ keeps a pointer to shape_ in this same instance, so a member-wise copy would point
    // at the source's shape; copying is deleted in the class.
    object_.setCollisionShape(&shape_);
}

std::optional<SweepHit> CapsuleQuery::sweep(const CollisionWorld& world, const glm::vec3& from,
                                            const glm::vec3& to) const {
    const btVector3 a = toBt(from);
    const btVector3 b = toBt(to);
    SolidSweepCallback callback(a, b);
    world.bullet().convexSweepTest(&shape_, translation(from), translation(to), callback);
    if (!callback.hasHit()) return std::nullopt;
    btVector3 normal = callback.m_hitNormalWorld;
    // A normal shorter than 1e-4 has no dependable direction to slide along, so the sweep counts
    // as a miss.
    if (normal.length2() < 1e-8f) return std::nullopt;
    normal.normalize();
    // The fraction covers the whole sweep, look-ahead included: slide() moving 1 unit with a skin
    // of 0.02 sweeps 1.025, and a fraction of 0.4 means 0.41 units.
    return SweepHit{callback.m_closestHitFraction * (b - a).length(), toGlm(normal),
                    toGlm(callback.m_hitPointWorld)};
}

std::span<const Penetration> CapsuleQuery::penetrations(CollisionWorld& world,
                                                        const glm::vec3& centre, float slop) {
    // clear() keeps the capacity, so the repeated passes of recover() can reuse the buffer.
    penetrations_.clear();
    object_.setWorldTransform(translation(centre));
    PenetrationCallback callback(&object_, slop, penetrations_);
    world.bullet().contactTest(&object_, callback);
    return penetrations_;
}

float CapsuleQuery::distanceTo(const btCollisionObject& object, const glm::vec3& centre) const {
    const btCollisionShape* other = object.getCollisionShape();
    // Infinity reads as far outside. The check also makes the cast to btConvexShape below valid.
    if (other == nullptr || !other->isConvex()) return std::numeric_limits<float>::infinity();
    // No penetration-depth solver: whether the capsule is inside matters, not how deep, and
    // leaving it out saves an EPA run every move spent inside a zone.
    btVoronoiSimplexSolver simplex;
    // Bullet treats the capsule as a segment with its radius as margin and subtracts that margin,
    // so shallow overlap still gets a negative distance: a segment 0.3 from a face with radius 0.5
    // gives about -0.2.
    btGjkPairDetector gjk(&shape_, static_cast<const btConvexShape*>(other), &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = translation(centre);
    input.m_transformB = object.getWorldTransform();
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    // GJK reports no distance when the capsule's core segment is inside the box: deep inside.
    return result.m_hasResult ? result.m_distance : -1.0f;
}

std::optional<float> CapsuleQuery::sweepAgainst(const btCollisionObject& object,
                                                const glm::vec3& from, const glm::vec3& to) const {
    const btVector3 a = toBt(from);
    const btVector3 b = toBt(to);
    btCollisionWorld::ClosestConvexResultCallback callback(a, b);
    // The cast only satisfies Bullet's signature, which takes a mutable pointer.
    btCollisionWorld::objectQuerySingle(
        &shape_, translation(from), translation(to), const_cast<btCollisionObject*>(&object),
        object.getCollisionShape(), object.getWorldTransform(), callback, 0.0f);
    if (!callback.hasHit()) return std::nullopt;
    // Unlike sweep(), this stays a fraction of the motion, from 0 to 1, and is not scaled to a
    // length.
    return callback.m_closestHitFraction;
}

}  // namespace cr::physics::detail

namespace cr::physics::detail {

std::optional<glm::vec3> CapsuleQuery::surfaceNormal(const CollisionWorld& world,
                                                     const glm::vec3& from, const glm::vec3& to) {
    btCollisionWorld::ClosestRayResultCallback callback(toBt(from), toBt(to));
    callback.m_collisionFilterGroup = kCharacterGroup;
    callback.m_collisionFilterMask = kSolidGroup;
    // supportsFromBelow() casts from 0.15 above its probe point to 0.15 below, so a level face at
    // contact height is met at fraction 0.5.
    world.bullet().rayTest(toBt(from), toBt(to), callback);
    // A ray that starts inside a solid reports no usable surface.
    if (!callback.hasHit() || callback.m_closestHitFraction <= 0.0f) return std::nullopt;
    btVector3 normal = callback.m_hitNormalWorld;
    if (normal.length2() < 1e-8f) return std::nullopt;
    return toGlm(normal.normalized());
}

}  // namespace cr::physics::detail
