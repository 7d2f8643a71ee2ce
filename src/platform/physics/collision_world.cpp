#include "platform/physics/collision_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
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

std::uint64_t nextRevision() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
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

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveCount = 0;
    std::uint64_t revision = nextRevision();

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

    void insert(Slot& slot) {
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

    ColliderId add(std::unique_ptr<btCollisionShape> shape, const btTransform& transform,
                   ColliderKind kind, std::uint64_t userValue) {
        std::uint32_t index = 0;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[index];
        slot.shape = std::move(shape);
        slot.object = std::make_unique<btCollisionObject>();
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
