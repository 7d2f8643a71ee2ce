#pragma once
// An upright capsule moved by collide-and-slide. It owns the object's position: move() sweeps the
// capsule through the CollisionWorld, slides along what it hits, steps up low ledges, keeps a
// skin-width gap and records the trigger zones it starts to overlap. Nothing is called back from
// inside move(); the caller drains takeEnteredZones() when it is ready to deliver them.
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/zone_tracker.h"

namespace cr::physics {

class CollisionWorld;
namespace detail {
class CapsuleQuery;
}

struct CapsuleSettings {
    float height = 2.0f;                 // total height, caps included (at least 2 * radius)
    float radius = 0.5f;                 // > 0
    glm::vec3 centre{0.0f, 1.0f, 0.0f};  // capsule centre relative to the object's position
    float skinWidth = 0.02f;             // gap kept between the capsule and colliders
    float stepOffset = 0.3f;             // highest ledge it climbs onto without jumping
    float slopeLimit = 45.0f;            // steepest ground it stands on, degrees from level

    // Settings made usable: a non-finite or out-of-range field takes its default (or is
    // clamped: height to >= 2 * radius, slope limit to [0, 90], skin and step to >= 0).
    CapsuleSettings sanitized() const;
};

// Which parts of the capsule touched something during one move.
struct CollisionFlags {
    bool sides = false;  // walls, and slopes too steep to stand on
    bool above = false;  // surfaces facing down onto the capsule (ceilings)
    bool below = false;  // ground it can stand on
    bool any() const { return sides || above || below; }
    friend bool operator==(const CollisionFlags&, const CollisionFlags&) = default;
};

// A moved-from controller may only be assigned to or destroyed.
class CapsuleController {
  public:
    explicit CapsuleController(const CapsuleSettings& settings = {},
                               const glm::vec3& position = glm::vec3(0.0f));
    ~CapsuleController();
    CapsuleController(CapsuleController&&) noexcept;
    CapsuleController& operator=(CapsuleController&&) noexcept;

    const CapsuleSettings& settings() const { return settings_; }
    // Replaces the shape settings (sanitized). Takes effect from the next move.
    void setSettings(const CapsuleSettings& settings);

    glm::vec3 position() const { return position_; }
    // Teleports without sweeping. Zones at the new place are reported by the next move.
    void setPosition(const glm::vec3& position);
    glm::vec3 capsuleCentre() const { return position_ + settings_.centre; }

    bool enabled() const { return enabled_; }
    // A disabled controller ignores moves. Disabling also drops grounded and counts as leaving
    // every zone, so zones still overlapped are entered again by the first move after enabling.
    void setEnabled(bool enabled);

    // True exactly when the most recent move touched ground the capsule can stand on below it.
    // Resting on the skin-width gap counts as touching, so a move that is not rising feels the
    // ground it stands on even without a downward push.
    bool grounded() const { return grounded_; }

    // Moves the object by `displacement` as far as colliders allow and reports what the capsule
    // touched. The move is swept continuously whatever its length, so nothing is tunnelled
    // through. Ledges up to the step offset are stepped onto while grounded; edges low enough
    // for the rounded bottom to roll over (contact normal within the slope limit) are climbed
    // like a slope whatever the step offset. A non-finite displacement is treated as no motion,
    // one longer than 100000 units is shortened to that. Disabled: does nothing, no flags.
    CollisionFlags move(CollisionWorld& world, const glm::vec3& displacement);

    // User values of zones the capsule started to overlap since the last call, in the order it
    // reached them. Clears the queue.
    std::vector<std::uint64_t> takeEnteredZones() { return zones_.takeEntered(); }
    // Zones overlapped at the end of the latest move.
    std::span<const ZoneOverlap> overlappingZones() const { return zones_.overlaps(); }

  private:
    struct Trace;
    enum class SlideMode { Up, Across, Down };

    glm::vec3 recover(CollisionWorld& world, glm::vec3 centre, Trace& trace);
    glm::vec3 slide(CollisionWorld& world, glm::vec3 centre, const glm::vec3& displacement,
                    SlideMode mode, Trace& trace) const;
    bool supportsFromBelow(const CollisionWorld& world, const glm::vec3& centre,
                           const glm::vec3& point) const;
    bool walkable(const glm::vec3& normal) const { return normal.y >= minGroundNormalY_; }

    CapsuleSettings settings_;
    std::unique_ptr<detail::CapsuleQuery> query_;
    ZoneTracker zones_;
    glm::vec3 position_{0.0f};
    float minGroundNormalY_ = 0.0f;
    bool enabled_ = true;
    bool grounded_ = false;
    // Capsule centres of the current move and of its two tries across (walk, step), reused.
    std::vector<glm::vec3> path_;
    std::vector<glm::vec3> plainPath_;
    std::vector<glm::vec3> stepPath_;
};

}  // namespace cr::physics
