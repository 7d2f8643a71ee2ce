#include "platform/physics/collision_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/physics/bullet_convert.h"

namespace cr::physics {

static_assert(kSolidGroup == btBroadphaseProxy::StaticFilter);
static_assert(kCharacterGroup == btBroadphaseProxy::CharacterFilter);
static_assert(kTriggerGroup == btBroadphaseProxy::SensorTrigger);

namespace {

// Bullet rounds box edges by the collision margin. The default (0.04) visibly rounds the top
// edge of a low step, which the controller would then feel as a slope; a small margin keeps
// boxes square while the capsule (whose margin is its radius) keeps the sweeps robust.
constexpr btScalar kBoxMargin = 0.005f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Normalised rotation, or nullopt when it cannot be one.
std::optional<glm::quat> cleanRotation(const glm::quat& q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        return std::nullopt;
    }
    const float len = glm::length(q);
    if (!(len > 1e-6f)) return std::nullopt;
    return q / len;
}

bool validBox(const BoxShape& box) {
    return finite(box.centre) && finite(box.halfExtents) && box.halfExtents.x > 0.0f &&
           box.halfExtents.y > 0.0f && box.halfExtents.z > 0.0f &&
           cleanRotation(box.rotation).has_value();
}

btTransform pose(const glm::vec3& centre, const glm::quat& rotation) {
    return btTransform(detail::toBt(rotation), detail::toBt(centre));
}

// A loose box's surface: wood on sand or grass. Damping lets a tumbling pole settle in a second
// or two instead of rocking on its edges, and the sleep thresholds let it rest soon after.
constexpr btScalar kLooseFriction = 0.6f;
constexpr btScalar kLooseRollingFriction = 0.02f;
constexpr btScalar kLooseRestitution = 0.25f;
constexpr btScalar kLooseLinearDamping = 0.05f;
constexpr btScalar kLooseAngularDamping = 0.3f;
constexpr btScalar kLooseSleepSpeed = 0.25f;  // metres a second
constexpr btScalar kLooseSleepSpin = 0.4f;    // radians a second
// One Bullet step per fixed step: a pole falling a metre moves 9 cm a step, and the grounds it
// lands on are planes and thick boxes. Half that step cost a fifth more for no visible change.
constexpr btScalar kLooseSubstep = 0.02f;

bool finiteValue(float v) {
    return std::isfinite(v);
}

std::uint64_t nextRevision() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms, each
// pool written through when made: megabytes of page faults before the first frame. Only loose
// poles make contacts here, a few at a time; past the pools Bullet allocates one by one.
btDefaultCollisionConstructionInfo smallContactPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

struct CollisionWorld::Impl {
    struct Slot {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
        ColliderKind kind = ColliderKind::Solid;
        std::uint64_t userValue = 0;
        std::uint32_t generation = 1;
        std::uint32_t activation = 0;
        bool live = false;
        bool enabled = false;
    };

    btDefaultCollisionConfiguration config{smallContactPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    // Only loose boxes use the solver; the world is a plain collision world to everything else.
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveCount = 0;
    std::size_t looseCount = 0;
    std::uint64_t revision = nextRevision();

    Impl() {
        world.setGravity(btVector3(0, -kLooseGravity, 0));
        // A step refreshes the bounds of awake objects only: static colliders are put to sleep
        // when added, and their moves refresh their own bounds.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        // The Bullet world keeps raw pointers to our objects: take them out before the slots go.
        for (Slot& slot : slots) {
            if (slot.live && slot.enabled) world.removeCollisionObject(slot.object.get());
        }
    }

    Slot* find(ColliderId id) {
        if (id.slot >= slots.size()) return nullptr;
        Slot& slot = slots[id.slot];
        return slot.live && slot.generation == id.generation ? &slot : nullptr;
    }
    const Slot* find(ColliderId id) const { return const_cast<Impl*>(this)->find(id); }

    btRigidBody* loose(ColliderId id) {
        Slot* slot = find(id);
        return slot != nullptr && slot->kind == ColliderKind::Loose
                   ? static_cast<btRigidBody*>(slot->object.get())
                   : nullptr;
    }

    void insert(Slot& slot) {
        if (slot.kind == ColliderKind::Loose) {
            world.addRigidBody(static_cast<btRigidBody*>(slot.object.get()), kLooseGroup,
                               kSolidGroup | kLooseGroup);
            slot.enabled = true;
            ++slot.activation;
            revision = nextRevision();
            return;
        }
        const bool trigger = slot.kind == ColliderKind::Trigger;
        const int group = trigger ? kTriggerGroup : kSolidGroup;
        // Solids collide with everything but other statics; zones are only of interest to
        // characters (a foreign ghost object may pair with them, our own queries filter by group).
        const int mask = trigger ? kCharacterGroup
                                 : (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        world.addCollisionObject(slot.object.get(), group, mask);
        slot.enabled = true;
        ++slot.activation;
        revision = nextRevision();
    }

    std::uint32_t takeSlot() {
        std::uint32_t index = 0;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        return index;
    }

    ColliderId add(std::unique_ptr<btCollisionShape> shape, const btTransform& transform,
                   ColliderKind kind, std::uint64_t userValue) {
        const std::uint32_t index = takeSlot();
        Slot& slot = slots[index];
        slot.shape = std::move(shape);
        slot.object = std::make_unique<btCollisionObject>();
        // Asleep to the dynamics: a step never refreshes its bounds (see setForceUpdateAllAabbs).
        slot.object->setActivationState(ISLAND_SLEEPING);
        slot.object->setCollisionShape(slot.shape.get());
        slot.object->setWorldTransform(transform);
        slot.object->setUserIndex(static_cast<int>(index));
        int flags = slot.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (kind == ColliderKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        slot.object->setCollisionFlags(flags);
        slot.kind = kind;
        slot.userValue = userValue;
        slot.live = true;
        insert(slot);
        ++liveCount;
        return ColliderId{index, slot.generation};
    }

    ColliderId addBox(const BoxShape& box, ColliderKind kind, std::uint64_t userValue) {
        if (!validBox(box)) return {};
        auto shape = std::make_unique<btBoxShape>(detail::toBt(box.halfExtents));
        shape->setMargin(std::min(shape->getMargin(), kBoxMargin));
        return add(std::move(shape), pose(box.centre, *cleanRotation(box.rotation)), kind,
                   userValue);
    }

    ColliderId addLoose(const BoxShape& box, float mass) {
        if (!validBox(box) || !finiteValue(mass) || !(mass > 0.0f)) return {};
        const std::uint32_t index = takeSlot();
        Slot& slot = slots[index];
        slot.shape = std::make_unique<btBoxShape>(detail::toBt(box.halfExtents));
        slot.shape->setMargin(std::min(slot.shape->getMargin(), kBoxMargin));
        btVector3 inertia(0, 0, 0);
        slot.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, slot.shape.get(), inertia);
        info.m_startWorldTransform = pose(box.centre, *cleanRotation(box.rotation));
        info.m_friction = kLooseFriction;
        info.m_rollingFriction = kLooseRollingFriction;
        info.m_restitution = kLooseRestitution;
        info.m_linearDamping = kLooseLinearDamping;
        info.m_angularDamping = kLooseAngularDamping;
        info.m_linearSleepingThreshold = kLooseSleepSpeed;
        info.m_angularSleepingThreshold = kLooseSleepSpin;
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserIndex(static_cast<int>(index));
        slot.object = std::move(body);
        slot.kind = ColliderKind::Loose;
        slot.userValue = 0;
        slot.live = true;
        insert(slot);
        ++liveCount;
        ++looseCount;
        return ColliderId{index, slot.generation};
    }
};

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;
CollisionWorld::CollisionWorld(CollisionWorld&&) noexcept = default;
CollisionWorld& CollisionWorld::operator=(CollisionWorld&&) noexcept = default;

ColliderId CollisionWorld::addBox(const BoxShape& box) {
    return impl_->addBox(box, ColliderKind::Solid, 0);
}

ColliderId CollisionWorld::addGroundPlane(float height) {
    if (!std::isfinite(height)) return {};
    auto shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), btScalar(0));
    return impl_->add(std::move(shape), detail::translation({0.0f, height, 0.0f}),
                      ColliderKind::Solid, 0);
}

ColliderId CollisionWorld::addTrigger(const BoxShape& box, std::uint64_t userValue) {
    return impl_->addBox(box, ColliderKind::Trigger, userValue);
}

ColliderId CollisionWorld::addLooseBox(const BoxShape& box, float mass) {
    return impl_->addLoose(box, mass);
}

bool CollisionWorld::push(ColliderId id, const glm::vec3& impulse, const glm::vec3& at) {
    btRigidBody* body = impl_->loose(id);
    if (body == nullptr || !finite(impulse) || !finite(at)) return false;
    body->activate(true);
    body->applyImpulse(detail::toBt(impulse), detail::toBt(at) - body->getCenterOfMassPosition());
    return true;
}

std::optional<BoxShape> CollisionWorld::looseBox(ColliderId id) const {
    const btRigidBody* body = const_cast<Impl&>(*impl_).loose(id);
    if (body == nullptr) return std::nullopt;
    const btTransform& t = body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    const auto& shape = static_cast<const btBoxShape&>(*body->getCollisionShape());
    return BoxShape{detail::toGlm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z()),
                    detail::toGlm(shape.getHalfExtentsWithMargin())};
}

bool CollisionWorld::isResting(ColliderId id) const {
    const btRigidBody* body = const_cast<Impl&>(*impl_).loose(id);
    return body != nullptr && body->getActivationState() == ISLAND_SLEEPING;
}

std::size_t CollisionWorld::looseCount() const {
    return impl_->looseCount;
}

std::size_t CollisionWorld::stepLoose(float seconds) {
    if (impl_->looseCount == 0 || !finiteValue(seconds) || !(seconds > 0.0f)) return 0;
    std::size_t awake = 0;
    const btAlignedObjectArray<btRigidBody*>& bodies = impl_->world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        if (bodies[i]->isActive()) ++awake;
    }
    if (awake == 0) return 0;
    const int substeps = static_cast<int>(std::ceil(seconds / kLooseSubstep));
    impl_->world.stepSimulation(seconds, substeps, seconds / static_cast<btScalar>(substeps));
    return awake;
}

bool CollisionWorld::setTransform(ColliderId id, const glm::vec3& centre,
                                  const glm::quat& rotation) {
    Impl::Slot* slot = impl_->find(id);
    const auto clean = cleanRotation(rotation);
    if (slot == nullptr || !finite(centre) || !clean) return false;
    slot->object->setWorldTransform(pose(centre, *clean));
    // The broadphase box must follow, or sweeps would still find the collider where it was.
    if (slot->enabled) impl_->world.updateSingleAabb(slot->object.get());
    impl_->revision = nextRevision();
    return true;
}

bool CollisionWorld::setEnabled(ColliderId id, bool enabled) {
    Impl::Slot* slot = impl_->find(id);
    if (slot == nullptr) return false;
    if (slot->enabled == enabled) return true;
    if (enabled) {
        impl_->insert(*slot);
    } else {
        impl_->world.removeCollisionObject(slot->object.get());
        slot->enabled = false;
        impl_->revision = nextRevision();
    }
    return true;
}

bool CollisionWorld::remove(ColliderId id) {
    Impl::Slot* slot = impl_->find(id);
    if (slot == nullptr) return false;
    if (slot->enabled) impl_->world.removeCollisionObject(slot->object.get());
    if (slot->kind == ColliderKind::Loose) --impl_->looseCount;
    slot->object.reset();
    slot->shape.reset();
    slot->live = false;
    slot->enabled = false;
    if (++slot->generation == 0) slot->generation = 1;  // 0 is the invalid generation
    impl_->freeSlots.push_back(id.slot);
    --impl_->liveCount;
    impl_->revision = nextRevision();
    return true;
}

bool CollisionWorld::contains(ColliderId id) const {
    return impl_->find(id) != nullptr;
}

bool CollisionWorld::isEnabled(ColliderId id) const {
    const Impl::Slot* slot = impl_->find(id);
    return slot != nullptr && slot->enabled;
}

std::optional<ColliderKind> CollisionWorld::kind(ColliderId id) const {
    const Impl::Slot* slot = impl_->find(id);
    if (slot == nullptr) return std::nullopt;
    return slot->kind;
}

std::optional<std::uint64_t> CollisionWorld::userValue(ColliderId id) const {
    const Impl::Slot* slot = impl_->find(id);
    if (slot == nullptr || slot->kind != ColliderKind::Trigger) return std::nullopt;
    return slot->userValue;
}

std::size_t CollisionWorld::size() const {
    return impl_->liveCount;
}
std::uint64_t CollisionWorld::revision() const {
    return impl_->revision;
}

btCollisionWorld& CollisionWorld::bullet() {
    return impl_->world;
}
const btCollisionWorld& CollisionWorld::bullet() const {
    return impl_->world;
}

std::optional<ColliderInfo> CollisionWorld::describe(const btCollisionObject* object) const {
    if (object == nullptr) return std::nullopt;
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->slots.size()) return std::nullopt;
    const Impl::Slot& slot = impl_->slots[static_cast<std::size_t>(index)];
    if (!slot.live || slot.object.get() != object) return std::nullopt;
    return ColliderInfo{ColliderId{static_cast<std::uint32_t>(index), slot.generation}, slot.kind,
                        slot.userValue, slot.activation};
}

}  // namespace cr::physics
