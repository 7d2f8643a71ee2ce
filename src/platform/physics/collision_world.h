#pragma once
// The collision scene: static box colliders, a ground plane and trigger zones in one Bullet world,
// and loose boxes: rigid bodies that fall, bounce and roll on the static colliders (a knocked
// pole). Colliders are named by ColliderId handles; an id whose collider was removed is ignored
// by every call that takes one.
//
// Loose boxes cost nothing until one is added: the dynamics are stepped only while a loose box
// is awake, and static colliders are never looked at by a step unless a loose box is near them.
#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>

#include "platform/physics/collider_id.h"

class btCollisionWorld;
class btCollisionObject;

namespace cr::physics {

// Bullet collision filter groups this world puts its objects in. Solid colliders block the
// controller's sweeps; trigger zones are only ever found by the zone queries.
inline constexpr int kSolidGroup = 2;       // Bullet's StaticFilter
inline constexpr int kCharacterGroup = 32;  // Bullet's CharacterFilter
inline constexpr int kTriggerGroup = 16;    // Bullet's SensorTrigger
// Loose boxes collide with solids and each other only: capsules pass through them and they never
// enter a trigger zone.
inline constexpr int kLooseGroup = 8;  // Bullet's DebrisFilter
// Metres a second squared, down: loose boxes fall at the real rate.
inline constexpr float kLooseGravity = 9.81f;

// An oriented box. The rotation is normalised when used.
struct BoxShape {
    glm::vec3 centre{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 halfExtents{0.5f};
};

enum class ColliderKind : std::uint8_t { Solid, Trigger, Loose };

// What the world knows about one of its Bullet objects (used by the controller's queries).
struct ColliderInfo {
    ColliderId id;
    ColliderKind kind = ColliderKind::Solid;
    std::uint64_t userValue = 0;  // trigger zones only
    // Changes every time the collider is enabled again, so an overlap recorded before a
    // disable/enable pair is known to be stale even if nobody looked in between.
    std::uint32_t activation = 0;
};

// A moved-from world may only be assigned to or destroyed.
class CollisionWorld {
  public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(CollisionWorld&&) noexcept;
    CollisionWorld& operator=(CollisionWorld&&) noexcept;
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // A solid box. Returns an invalid id (and adds nothing) when a value is not finite, a half
    // extent is not positive or the rotation has zero length.
    ColliderId addBox(const BoxShape& box);
    // An endless solid ground plane facing up at the given height.
    ColliderId addGroundPlane(float height);
    // A trigger zone: never blocks, carries a user value the caller maps to its own object.
    // Same validation as addBox.
    ColliderId addTrigger(const BoxShape& box, std::uint64_t userValue);
    // A loose box of `mass` kilograms, at rest where `box` is until pushed or stepped. Same
    // validation as addBox; also invalid for a mass that is not finite and positive.
    ColliderId addLooseBox(const BoxShape& box, float mass);
    // Gives a loose box a push (kilogram metres a second) at a world point, waking it. False for
    // any other collider, a stale id or a non-finite value.
    bool push(ColliderId id, const glm::vec3& impulse, const glm::vec3& at);
    // Where a loose box is now (its centre, rotation and half extents); nullopt for any other id.
    std::optional<BoxShape> looseBox(ColliderId id) const;
    // True when a loose box has come to rest and sleeps (pushing it wakes it); false for any
    // other id.
    bool isResting(ColliderId id) const;
    std::size_t looseCount() const;
    // Moves the loose boxes on by `seconds` (in substeps of at most 0.02 s). Does nothing when
    // none is awake; returns how many were awake, and so moved.
    std::size_t stepLoose(float seconds);

    // Moves a collider. False (and no change) for a stale id or a non-finite transform.
    bool setTransform(ColliderId id, const glm::vec3& centre, const glm::quat& rotation);
    // A disabled collider is taken out of the Bullet world: it blocks nothing and no query finds
    // it until it is enabled again. False for a stale id.
    bool setEnabled(ColliderId id, bool enabled);
    // Frees the collider; its id (and every copy of it) becomes stale. False for a stale id.
    bool remove(ColliderId id);

    bool contains(ColliderId id) const;
    bool isEnabled(ColliderId id) const;  // false for a stale id
    std::optional<ColliderKind> kind(ColliderId id) const;
    std::optional<std::uint64_t> userValue(ColliderId id) const;  // trigger zones only
    std::size_t size() const;                                     // live colliders
    // Changes whenever a collider is added, moved, enabled, disabled or removed (a loose box's
    // own motion does not count: no capsule or zone query can see it). Stamps are
    // unique across all worlds, so an unchanged stamp means the same world, unchanged.
    std::uint64_t revision() const;

    // The Bullet world underneath, for queries (and for adding foreign objects in tools).
    btCollisionWorld& bullet();
    const btCollisionWorld& bullet() const;
    // Describes one of this world's Bullet objects; nullopt for any other object.
    std::optional<ColliderInfo> describe(const btCollisionObject* object) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cr::physics
