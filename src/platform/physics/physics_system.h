#pragma once
// The world's physics: owns the CollisionWorld, keeps the static colliders (SolidBox,
// GroundPlane, TriggerZone) in line with their objects and hands trigger contacts to the objects
// whose CapsuleBody made them.
//
// When things happen in a frame:
//  - A static collider joins the collision world when it becomes live and leaves when it stops.
//    While it is live its object may move: once a frame, right after the begin phase (so before
//    the frame's fixed steps and per-frame moves), every collider's object is checked against
//    the local transforms it was placed from (its own and its ancestors', and the shaping
//    fields: a few compares, no matrix work), and only a collider whose record differs is placed
//    again - moved, or rebuilt when its size changed. A move made later in the frame takes
//    effect at the next frame's check. A zone rebuilt around a capsule is entered again.
//  - A CapsuleBody's move queues one contact per zone its capsule started to overlap. Contacts are
//    delivered after every phase of the frame (after each fixed step too), in the order they
//    happened, and never from inside a move. A contact is dropped when, by then, its body is no
//    longer live (disabled, inactive or destroyed) or its zone is no longer live.
//  - A released LoosePole's body is stepped at the end of every fixed step (before that step's
//    contacts are delivered), and each loose pole's object is put where its body is. While no
//    pole is loose, or all lie still, the step does nothing.
//  - Each delivered contact writes a `contact` trace event {"object": zone path, "tag": zone tag},
//    the tag as it reads at delivery (a cleared hurdle retagged earlier does not read as one).
#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/world_system.h"
#include "platform/physics/collision_world.h"

namespace cr {

class CapsuleBody;
class LoosePole;
class StaticCollider;
class TriggerZone;

class PhysicsSystem : public WorldSystem {
  public:
    explicit PhysicsSystem(World& world);

    physics::CollisionWorld& collisionWorld() { return collision_; }
    const physics::CollisionWorld& collisionWorld() const { return collision_; }

    // Static colliders join while they are live (their components call these).
    void attach(StaticCollider& collider);
    void detach(StaticCollider& collider);
    std::size_t colliderCount() const { return colliders_.size(); }
    // Brings every static collider in line with its object and fields.
    void syncColliders();

    // Loose poles are stepped while their body exists (LoosePole calls these).
    void attach(LoosePole& pole);
    void detach(LoosePole& pole);
    std::size_t loosePoleCount() const { return poles_.size(); }
    // One fixed step of the loose poles; their objects follow their bodies.
    void stepPoles(float seconds);

    // A body's move entered the zone with this user value (see TriggerZone::userValue).
    void queueContact(CapsuleBody& body, std::uint64_t zoneValue);
    // Forgets the body's undelivered contacts (it was disabled).
    void dropContacts(const CapsuleBody& body);
    std::size_t pendingContacts() const { return queue_.size(); }
    // Delivers the queued contacts, and those their handlers cause, up to a bound of passes.
    void deliverContacts();

    void phaseEnded(World& world, FramePhase phase) override;

  private:
    struct PendingContact {
        Ref<CapsuleBody> body;
        Ref<TriggerZone> zone;
    };

    // Adds, moves or rebuilds the collider so it matches its object and fields, and notes the
    // transform and fields it was placed from.
    void place(StaticCollider& collider);
    void update(StaticCollider& collider);

    World& world_;
    physics::CollisionWorld collision_;
    // Held as plain component handles: resolving them needs no type check, and only static
    // colliders are ever put here.
    std::vector<Ref<Component>> colliders_;
    std::vector<Ref<LoosePole>> poles_;
    std::vector<PendingContact> queue_;
    std::vector<PendingContact> delivering_;
};

// Adds the physics system to `world` (once; a second call returns the one there) and attaches
// the static colliders that were already live.
PhysicsSystem& installPhysics(World& world);

}  // namespace cr
