#include "platform/physics/capsule_body.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace cr {

namespace {

const ComponentDeclaration<CapsuleBody> kDeclaration("CapsuleBody", [](auto& d) {
    d.field("height", &CapsuleBody::height);
    d.field("radius", &CapsuleBody::radius);
    d.field("center", &CapsuleBody::center);
    d.field("skinWidth", &CapsuleBody::skinWidth);
    d.field("stepOffset", &CapsuleBody::stepOffset);
    d.field("slopeLimit", &CapsuleBody::slopeLimit);
    d.expect("radius is positive", [](const CapsuleBody& b) { return b.radius > 0.0f; });
    d.expect("height is at least twice the radius",
             [](const CapsuleBody& b) { return b.height >= 2.0f * b.radius; });
    d.expect("skinWidth and stepOffset are not negative",
             [](const CapsuleBody& b) { return b.skinWidth >= 0.0f && b.stepOffset >= 0.0f; });
    d.expect("slopeLimit is within 0 to 90",
             [](const CapsuleBody& b) { return b.slopeLimit >= 0.0f && b.slopeLimit <= 90.0f; });
});

bool sameSettings(const physics::CapsuleSettings& a, const physics::CapsuleSettings& b) {
    return a.height == b.height && a.radius == b.radius && a.centre == b.centre &&
           a.skinWidth == b.skinWidth && a.stepOffset == b.stepOffset &&
           a.slopeLimit == b.slopeLimit;
}

}  // namespace

CapsuleBody::CapsuleBody() {
    // The controller runs only while the component is live (onEnabled switches it on).
    controller_.setEnabled(false);
    applied_ = fieldSettings();
    controller_.setSettings(applied_);
}

CapsuleBody::~CapsuleBody() = default;

physics::CapsuleSettings CapsuleBody::fieldSettings() const {
    physics::CapsuleSettings s;
    s.height = height;
    s.radius = radius;
    s.centre = center;
    s.skinWidth = skinWidth;
    s.stepOffset = stepOffset;
    s.slopeLimit = slopeLimit;
    return s;
}

void CapsuleBody::onEnabled() {
    controller_.setEnabled(true);
    controller_.setPosition(entity().position());
    placedAt_ = entity().position();
}

void CapsuleBody::onDisabled() {
    // The controller forgets its ground and its zones: the first move after enabling again
    // enters the zones it is still in.
    controller_.setEnabled(false);
    if (PhysicsSystem* physics = world().system<PhysicsSystem>()) physics->dropContacts(*this);
}

physics::CollisionWorld* CapsuleBody::beginMove() {
    if (!isLive()) return nullptr;
    PhysicsSystem* physics = world().system<PhysicsSystem>();
    if (physics == nullptr) return nullptr;
    const physics::CapsuleSettings wanted = fieldSettings();
    if (!sameSettings(wanted, applied_)) {
        applied_ = wanted;
        controller_.setSettings(wanted);
    }
    const glm::vec3 now = entity().position();
    if (now != placedAt_) {
        controller_.setPosition(now);  // someone placed the object: start from there
        placedAt_ = now;
    }
    return &physics->collisionWorld();
}

void CapsuleBody::endMove() {
    entity().setPosition(controller_.position());
    // Read back rather than kept: under a parent the round trip may differ in the last bit, and
    // that must not look like a placement next time.
    placedAt_ = entity().position();
    if (PhysicsSystem* physics = world().system<PhysicsSystem>()) {
        for (const std::uint64_t zone : controller_.takeEnteredZones())
            physics->queueContact(*this, zone);
    }
}

MoveFlags CapsuleBody::move(const glm::vec3& displacement) {
    physics::CollisionWorld* collision = beginMove();
    if (collision == nullptr) return {};
    const physics::CollisionFlags flags = controller_.move(*collision, displacement);
    endMove();
    return {flags.sides, flags.above, flags.below};
}

bool CapsuleBody::isGrounded() const {
    return controller_.grounded();
}

}  // namespace cr
