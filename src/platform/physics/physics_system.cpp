#include "platform/physics/physics_system.h"

#include <algorithm>
#include <memory>

#include "platform/core/game_clock.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "platform/physics/loose_pole.h"
#include "platform/physics/static_collider.h"
#include "platform/physics/trigger_zone.h"

namespace cr {

namespace {

// Contact handlers may move bodies into further zones; those contacts are delivered in further
// passes of the same delivery. The bound stops handlers that keep causing contacts from holding
// the frame up: what is left waits for the end of the next phase.
constexpr int kMaxDeliveryPasses = 8;

using Kind = ColliderPlacement::Kind;

bool sameShape(const ColliderPlacement& a, const ColliderPlacement& b) {
    return a.kind == b.kind && (a.kind == Kind::Plane || a.box.halfExtents == b.box.halfExtents);
}

bool samePlacement(const ColliderPlacement& a, const ColliderPlacement& b) {
    if (!sameShape(a, b)) return false;
    if (a.kind == Kind::Plane) return a.height == b.height;
    return a.box.centre == b.box.centre && a.box.rotation == b.box.rotation;
}

physics::ColliderId make(physics::CollisionWorld& world, const ColliderPlacement& p,
                         const StaticCollider& owner) {
    switch (p.kind) {
        case Kind::Solid:
            return world.addBox(p.box);
        case Kind::Trigger:
            return world.addTrigger(p.box, static_cast<const TriggerZone&>(owner).userValue());
        case Kind::Plane:
            return world.addGroundPlane(p.height);
    }
    return {};
}

}  // namespace

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {}

void PhysicsSystem::attach(StaticCollider& collider) {
    const Ref<Component> ref(&collider);
    if (std::find(colliders_.begin(), colliders_.end(), ref) == colliders_.end()) {
        colliders_.push_back(ref);
    }
    place(collider);
}

void PhysicsSystem::detach(StaticCollider& collider) {
    collision_.remove(collider.id_);
    collider.id_ = {};
    collider.warned_ = false;
    collider.stamp_.clear();
    const Ref<Component> ref(&collider);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), ref), colliders_.end());
}

void PhysicsSystem::place(StaticCollider& c) {
    update(c);
    c.stamp_.record(c.entity());
    c.placedFields_ = c.shapeFields();
}

void PhysicsSystem::update(StaticCollider& c) {
    const ColliderPlacement want = c.placement();
    if (c.id_.valid()) {
        if (samePlacement(want, c.placed_)) return;
        if (sameShape(want, c.placed_)) {
            const bool plane = want.kind == Kind::Plane;
            const glm::vec3 centre = plane ? glm::vec3(0.0f, want.height, 0.0f) : want.box.centre;
            const glm::quat rotation = plane ? glm::quat(1, 0, 0, 0) : want.box.rotation;
            if (collision_.setTransform(c.id_, centre, rotation)) {
                c.placed_ = want;
                return;
            }
        }
        // A new size needs a new shape (a zone made again is entered again by a capsule inside).
        collision_.remove(c.id_);
        c.id_ = {};
    } else if (c.warned_ && samePlacement(want, c.placed_)) {
        return;  // still the shape that could not be made
    }
    c.id_ = make(collision_, want, c);
    c.placed_ = want;
    if (c.id_.valid()) {
        c.warned_ = false;
    } else if (!c.warned_) {
        c.warned_ = true;
        world_.log("warning: " + c.typeName() + " on \"" + c.entity().path() +
                   "\" has an empty or unusable shape; it collides with nothing");
    }
}

void PhysicsSystem::syncColliders() {
    bool gone = false;
    for (const Ref<Component>& ref : colliders_) {
        Component* component = ref.get();
        if (component == nullptr) {
            gone = true;  // removed without a goodbye
            continue;
        }
        auto& c = static_cast<StaticCollider&>(*component);
        if (!c.unchangedSincePlaced()) place(c);
    }
    if (gone) std::erase_if(colliders_, [](const Ref<Component>& r) { return r.empty(); });
}

void PhysicsSystem::attach(LoosePole& pole) {
    const Ref<LoosePole> ref(&pole);
    if (std::find(poles_.begin(), poles_.end(), ref) == poles_.end()) poles_.push_back(ref);
}

void PhysicsSystem::detach(LoosePole& pole) {
    collision_.remove(pole.body_);
    const Ref<LoosePole> ref(&pole);
    poles_.erase(std::remove(poles_.begin(), poles_.end(), ref), poles_.end());
}

void PhysicsSystem::stepPoles(float seconds) {
    if (poles_.empty()) return;
    if (collision_.stepLoose(seconds) == 0) return;  // all lie still where they were put
    std::erase_if(poles_, [](const Ref<LoosePole>& r) { return r.empty(); });
    for (const Ref<LoosePole>& ref : poles_)
        ref->followBody();
}

void PhysicsSystem::queueContact(CapsuleBody& body, std::uint64_t zoneValue) {
    TriggerZone* zone = TriggerZone::fromUserValue(world_, zoneValue);
    if (zone == nullptr) return;
    queue_.push_back({Ref<CapsuleBody>(&body), Ref<TriggerZone>(zone)});
}

void PhysicsSystem::dropContacts(const CapsuleBody& body) {
    const SlotId id = body.slotId();
    std::erase_if(queue_, [&](const PendingContact& c) { return c.body.id() == id; });
    // Contacts of the delivery under way are skipped, not erased: it is walking that list.
    for (PendingContact& c : delivering_) {
        if (c.body.id() == id) c.body.reset();
    }
}

void PhysicsSystem::deliverContacts() {
    if (!delivering_.empty()) return;  // a handler's nested call: the running delivery goes on
    for (int pass = 0; pass < kMaxDeliveryPasses && !queue_.empty(); ++pass) {
        delivering_.swap(queue_);
        // Index loop: dropContacts may reset entries while handlers run.
        for (std::size_t i = 0; i < delivering_.size(); ++i) {
            CapsuleBody* body = delivering_[i].body.get();
            TriggerZone* zone = delivering_[i].zone.get();
            if (body == nullptr || !body->isLive() || zone == nullptr || !zone->isLive()) continue;
            Entity& zoneObject = zone->entity();
            if (world_.trace().enabled()) {
                world_.trace().write("contact",
                                     {{"object", zoneObject.path()}, {"tag", zoneObject.tag()}});
            }
            world_.deliverContact(body->entity(), Contact{Ref<Entity>(&zoneObject)});
        }
        delivering_.clear();
    }
}

void PhysicsSystem::phaseEnded(World&, FramePhase phase) {
    // Placements made by the input and begin phases (a level placing its course) take effect
    // before the frame's fixed steps.
    if (phase == FramePhase::Begin) syncColliders();
    if (phase == FramePhase::Fixed) stepPoles(static_cast<float>(GameClock::kFixedStep));
    deliverContacts();
}

PhysicsSystem& installPhysics(World& world) {
    if (PhysicsSystem* existing = world.system<PhysicsSystem>()) return *existing;
    PhysicsSystem& physics = world.addSystem(std::make_unique<PhysicsSystem>(world));
    // Colliders that woke before the system existed join now; bodies need no joining.
    for (Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            auto* collider = dynamic_cast<StaticCollider*>(c.get());
            if (collider != nullptr && collider->isLive()) physics.attach(*collider);
        }
    }
    return physics;
}

}  // namespace cr
