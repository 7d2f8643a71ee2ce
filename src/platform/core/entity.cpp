/*
 * Keeps objects in a tree and converts between local and world transforms. Only the local
 * position, rotation and scale are stored; world values are worked out on each call by walking up
 * the parents, so moving a parent carries its whole subtree along. The world-space setters go back
 * through the parent and write the local fields. Changes to the active flag, the parent or the
 * component list are stored first and then reported to the World.
 */
#include "platform/core/entity.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"

namespace cr {

namespace {

// fmod keeps the sign, so -90 becomes 270 here. A tiny negative such as -1e-9 rounds to exactly
// 360 once 360 is added, and the last test turns that into 0.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// Rotation for Euler angles in degrees: z first, then x, then y (q = qy * qx * qz).
glm::quat quatFromEuler(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), kRight);
    const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), kUp);
    const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), kForward);
    return qy * qx * qz;
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; with R = Ry Rx Rz: R12 = -sin x, R02 = sin y cos x, R22 = cos y cos x,
    // R10 = cos x sin z, R11 = cos x cos z.
    const float r12 = m[2][1];
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    const float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // Near vertical, cos x approaches 0 and both atan2 calls below would work on rounding noise.
    // The limit is reached at about 89.7 degrees.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    // asin gives x from -90 to 90, so after wrapping, looking 10 degrees up reads as 350.
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
            wrapDegrees(glm::degrees(z))};
}

}  // namespace

Entity::Entity(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Entity::~Entity() = default;

std::string Entity::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void Entity::setActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // activeInHierarchy_ is not touched here; the World is told once the new flag is in place.
    world_->entityActiveChanged(*this);
}

void Entity::keepAcrossLoads() {
    Entity* root = this;
    while (root->parent_)
        root = root->parent_;
    // Called on a child, this still marks the whole tree from its root down.
    root->forEachInSubtree([](Entity& e) { e.sceneId_ = kKeptScene; });
}

Entity* Entity::child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

Entity* Entity::findChild(std::string_view name) const {
    for (Entity* c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

void Entity::setParent(Entity* parent) {
    if (parent == parent_ || parent == this) return;
    for (Entity* p = parent; p; p = p->parent_) {
        if (p == this) return;  // would make a cycle
    }
    // Read the world pose before unlinking, because both getters go through parent_. Scale is not
    // preserved: localScale_ stays as it is, so the world size changes under a scaled parent.
    const glm::vec3 pos = position();
    const glm::quat rot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    setPosition(pos);
    setRotation(rot);
    // The new ancestors may differ in active state even though this object's own flag did not
    // change.
    world_->entityActiveChanged(*this);
}

glm::mat4 Entity::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Entity::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Entity::position() const {
    if (!parent_) return localPosition_;
    return glm::vec3(parent_->worldMatrix() * glm::vec4(localPosition_, 1.0f));
}

glm::quat Entity::rotation() const {
    // Multiplies rotations only, so scale in the ancestors has no effect on the result.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Entity::setPosition(const glm::vec3& p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    // With a parent at x = 10 and scale 2, world x = 14 is stored as local x = 2. The inverse
    // exists only while no ancestor has a zero scale.
    localPosition_ = glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(p, 1.0f));
}

void Entity::setRotation(const glm::quat& r) {
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : glm::normalize(r);
}

glm::vec3 Entity::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void Entity::setEulerAngles(const glm::vec3& degrees) {
    setRotation(quatFromEuler(degrees));
}
glm::vec3 Entity::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}
void Entity::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
}

void Entity::turn(const glm::vec3& axis, float degrees, Space space) {
    // An axis of no length cannot be normalized; the division would give NaN.
    if (glm::length(axis) < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Local) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's. Normalizing stops rounding errors from building up over many turns.
        localRotation_ = glm::normalize(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Entity::turn(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat q = quatFromEuler(eulerDegrees);
    if (space == Space::Local) {
        localRotation_ = glm::normalize(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Entity::turnAbout(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point is rotated too: 90 degrees about up through the origin moves (0,
    // 0, 5) to (5, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Entity::lookAt(const glm::vec3& point, const glm::vec3& up) {
    const glm::vec3 toward = point - position();
    if (glm::length(toward) < 1e-6f) return;
    const glm::vec3 f = glm::normalize(toward);
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);  // looking along `up`
    // Reached when f lies along z as well, so both cross products vanish.
    if (glm::length(r) < 1e-6f) r = kRight;
    r = glm::normalize(r);
    // Recomputed from f and r, so the three axes stay perpendicular even when `up` is slanted.
    const glm::vec3 u = glm::cross(f, r);
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Component& Entity::addComponent(std::unique_ptr<Component> component, const ComponentType* type) {
    Component& ref = *component;
    // Set before the World hears of the component. `ref` stays valid when the vector grows, since
    // only the owning pointers move.
    ref.type_ = type;
    components_.push_back(std::move(component));
    world_->componentAdded(*this, ref);
    return ref;
}

Component* Entity::componentAt(std::size_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
}

}  // namespace cr
