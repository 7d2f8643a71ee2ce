/*
 * Finds the trigger zones that a capsule's path touches and reports those it newly entered. Each
 * update() takes candidates from Bullet's broadphase, tests them against the path and compares
 * them with the overlaps kept from the update before. It then stores the new overlaps with the end
 * point and world revision, which the next update needs to tell whether it may trust them. Entered
 * zones pile up until takeEntered() hands them over.
 */
#include "platform/physics/zone_tracker.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <algorithm>
#include <glm/common.hpp>
#include <optional>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/capsule_query.h"
#include "platform/physics/collision_world.h"

namespace cr::physics {

namespace {

// Within this distance the capsule counts as touching a zone. It matches the gap at which
// Bullet's continuous sweep reports a hit, so a sweep that touched a zone at its very end and
// the overlap test at that end point agree.
constexpr float kTouch = 0.001f;

struct TriggerCollector : btBroadphaseAabbCallback {
    explicit TriggerCollector(std::vector<const btCollisionObject*>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if ((proxy->m_collisionFilterGroup & kTriggerGroup) != 0) {
            out_.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        return true;
    }

  private:
    std::vector<const btCollisionObject*>& out_;
};

// Faces that just meet count as overlapping: a box ending at x = 2 overlaps one starting at x = 2.
bool boxesOverlap(const glm::vec3& loA, const glm::vec3& hiA, const btVector3& loB,
                  const btVector3& hiB) {
    return loA.x <= hiB.x() && hiA.x >= loB.x() && loA.y <= hiB.y() && hiA.y >= loB.y() &&
           loA.z <= hiB.z() && hiA.z >= loB.z();
}

}  // namespace

void ZoneTracker::update(CollisionWorld& world, const detail::CapsuleQuery& capsule,
                         std::span<const glm::vec3> path) {
    if (path.empty()) return;
    // Grown by kTouch so the box tests don't discard a zone that the distance test would still
    // count as touched.
    const glm::vec3 reach =
        glm::vec3(capsule.radius(), capsule.halfHeight(), capsule.radius()) + glm::vec3(kTouch);
    glm::vec3 lo = path.front();
    glm::vec3 hi = path.front();
    for (const glm::vec3& p : path) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    candidates_.clear();
    TriggerCollector collector(candidates_);
    world.bullet().getBroadphase()->aabbTest(detail::toBt(lo - reach), detail::toBt(hi + reach),
                                             collector);

    entries_.clear();
    next_.clear();
    // The stored overlaps stand in for measuring only if nothing in the world changed and the path
    // starts exactly where the last one ended.
    const bool resumed = lastRevision_ == world.revision() && lastEnd_ == path.front();
    for (const btCollisionObject* zone : candidates_) {
        const auto info = world.describe(zone);
        if (!info || info->kind != ColliderKind::Trigger) continue;
        btVector3 zoneLo;
        btVector3 zoneHi;
        zone->getCollisionShape()->getAabb(zone->getWorldTransform(), zoneLo, zoneHi);

        // An overlap recorded before the zone was disabled and enabled again is stale.
        const bool recorded =
            std::any_of(overlaps_.begin(), overlaps_.end(), [&](const ZoneOverlap& o) {
                return o.zone == info->id && o.activation == info->activation;
            });
        const bool startInside =
            resumed ? recorded : capsule.distanceTo(*zone, path.front()) <= kTouch;
        // Both are needed. A capsule put down inside an unrecorded zone has startInside but not
        // recorded, so it is reported as entered at segment 0, fraction 0. A recorded zone that
        // has since moved away fails startInside and can be entered afresh.
        const bool wasInside = startInside && recorded;
        std::optional<std::pair<std::size_t, float>> touched;
        if (startInside) touched.emplace(0, 0.0f);
        for (std::size_t i = 1; !touched && i < path.size(); ++i) {
            const glm::vec3& from = path[i - 1];
            const glm::vec3& to = path[i];
            if (from == to) continue;
            if (!boxesOverlap(glm::min(from, to) - reach, glm::max(from, to) + reach, zoneLo,
                              zoneHi)) {
                continue;
            }
            if (auto fraction = capsule.sweepAgainst(*zone, from, to)) {
                // The segment is numbered by its start point: a hit halfway between the second and
                // third points is segment 1, fraction 0.5.
                touched.emplace(i - 1, *fraction);
            }
        }
        // With a single point the start is also the end, so its result is reused.
        const bool endInside =
            path.size() == 1 ? startInside : capsule.distanceTo(*zone, path.back()) <= kTouch;
        // Ending inside proves an entry even if the sweep grazed past within tolerance.
        if (endInside && !touched) touched.emplace(path.size() - 1, 1.0f);

        if (touched && !wasInside) {
            entries_.push_back({touched->first, touched->second, info->id.slot, info->userValue});
        }
        // A zone that was only crossed is not kept, so crossing it again in the next move is
        // reported again.
        if (endInside) next_.push_back({info->id, info->userValue, info->activation});
    }

    // Order along the path: segment 0 at 0.9 comes before segment 1 at 0.2. The slot settles ties,
    // so the result does not hang on the broadphase's order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.segment != b.segment) return a.segment < b.segment;
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.slot < b.slot;
    });
    for (const Entry& e : entries_)
        entered_.push_back(e.userValue);
    std::sort(next_.begin(), next_.end(),
              [](const ZoneOverlap& a, const ZoneOverlap& b) { return a.zone < b.zone; });
    // Swapping keeps the storage of both lists for reuse; the old overlaps left in next_ are
    // cleared by the next update.
    overlaps_.swap(next_);
    lastEnd_ = path.back();
    lastRevision_ = world.revision();
}

// Swaps with an empty list, so each entry is handed out once.
std::vector<std::uint64_t> ZoneTracker::takeEntered() {
    std::vector<std::uint64_t> out;
    out.swap(entered_);
    return out;
}

}  // namespace cr::physics
