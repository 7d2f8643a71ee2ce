#pragma once
// Which trigger zones a capsule overlaps, and which ones it started to overlap during its latest
// move. The whole swept path counts, so a zone crossed within one move is still reported.
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "platform/physics/collider_id.h"

class btCollisionObject;

namespace cr::physics {

class CollisionWorld;
namespace detail {
class CapsuleQuery;
}

struct ZoneOverlap {
    ColliderId zone;
    std::uint64_t userValue = 0;
    std::uint32_t activation = 0;  // the zone's activation when the overlap began
};

class ZoneTracker {
  public:
    // `path` lists the capsule centres of one move in order (the start first). Zones touched
    // anywhere along it that were not overlapped at its start are queued as entered, in the
    // order they were reached; the overlap set becomes the zones overlapped at its end.
    void update(CollisionWorld& world, const detail::CapsuleQuery& capsule,
                std::span<const glm::vec3> path);
    // Forgets every overlap, as if the capsule had left all zones.
    void clear() {
        overlaps_.clear();
        lastRevision_ = 0;
    }
    // The capsule changed shape: the next update measures the start of its path again.
    void reshaped() { lastRevision_ = 0; }

    std::span<const ZoneOverlap> overlaps() const { return overlaps_; }
    std::vector<std::uint64_t> takeEntered();
    bool hasEntered() const { return !entered_.empty(); }

  private:
    struct Entry {
        std::size_t segment;
        float fraction;
        std::uint32_t slot;
        std::uint64_t userValue;
    };
    std::vector<ZoneOverlap> overlaps_;
    std::vector<ZoneOverlap> next_;
    std::vector<std::uint64_t> entered_;
    std::vector<const btCollisionObject*> candidates_;
    std::vector<Entry> entries_;
    // Where the latest update ended, and the world's revision then: a move that starts there in
    // an unchanged world starts inside exactly the zones of the overlap set.
    glm::vec3 lastEnd_{0.0f};
    std::uint64_t lastRevision_ = 0;
};

}  // namespace cr::physics
