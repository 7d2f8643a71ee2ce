#pragma once
// Scene objects: a name, a tag, an own active flag, a place in the object tree, a transform and
// components. Entities live in a World, which owns them; everything else names them by Ref.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <typeindex>

namespace cr {

struct ComponentType;
namespace detail {
const ComponentType* declaredType(std::type_index type);
}

enum class Space { Local, World };

// World axes. y is up, x is right and z is forward; a positive turn about the up axis is
// clockwise seen from above (it turns forward toward right).
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};

class Entity {
  public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    World& world() const { return *world_; }
    SlotId slotId() const { return slot_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // The name and its ancestors' names from the root, joined with '/'.
    std::string path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool value);
    bool isDestroyPending() const { return destroyPending_; }
    // Keeps this object (a root) alive through scene loads.
    void keepAcrossLoads();
    bool keptAcrossLoads() const { return sceneId_ == kKeptScene; }

    // Tree.
    Entity* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Entity* child(std::size_t index) const;
    Entity* findChild(std::string_view name) const;
    // Re-parents, keeping the world position and rotation. nullptr makes it a root.
    void setParent(Entity* parent);
    // True while this object's children wait to be made (see World::deferChildren).
    bool childrenDeferred() const { return static_cast<bool>(deferredChildren_); }

    // Transform. Local values are relative to the parent; world values are derived.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void setLocalRotation(const glm::quat& r) { localRotation_ = glm::normalize(r); }
    void setLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& r);
    // Euler angles in degrees, each in [0, 360): z applied first, then x, then y.
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);
    // The rotation about the world up axis, in degrees (the y of eulerAngles).
    float heading() const { return eulerAngles().y; }

    void turn(const glm::vec3& axis, float degrees, Space space = Space::Local);
    void turn(const glm::vec3& eulerDegrees, Space space = Space::Local);
    void turnAbout(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void lookAt(const glm::vec3& point, const glm::vec3& up = kUp);
    // A local direction turned into world space (rotation only: no scale, no translation).
    glm::vec3 directionToWorld(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 forward() const { return directionToWorld(kForward); }
    glm::vec3 right() const { return directionToWorld(kRight); }
    glm::vec3 up() const { return directionToWorld(kUp); }
    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;

    // Components, in the order they were added.
    template <class T, class... Args>
    T& add(Args&&... args);
    Component& addComponent(std::unique_ptr<Component> component, const ComponentType* type);
    // The first component of type T on this object, whatever its enabled state.
    template <class T>
    T* component() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentAt(std::size_t index) const;

  private:
    friend class World;
    static constexpr int kKeptScene = -1;
    Entity(World& world, std::string name);
    // Calls `visit` with this object and every object below it (each before its children).
    template <class Visit>
    void forEachInSubtree(Visit visit);

    World* world_;
    SlotId slot_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    int sceneId_ = 0;
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    std::function<void(Entity&)> deferredChildren_;  // makes the children on first activation
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::vector<std::unique_ptr<Component>> components_;
};

template <class Visit>
void Entity::forEachInSubtree(Visit visit) {
    std::vector<Entity*> stack{this};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        visit(*e);
        for (Entity* child : e->children_)
            stack.push_back(child);
    }
}

template <class T, class... Args>
T& Entity::add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    addComponent(std::move(owned), detail::declaredType(typeid(T)));
    return ref;
}

template <class T>
T* Entity::component() const {
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
}

// Ref members need the complete types.
template <class T>
Ref<T>::Ref(T* target) : id_(target ? target->slotId() : SlotId{}) {}

template <class T>
T* Ref<T>::get() const {
    if (id_.world == 0) return nullptr;
    if constexpr (std::is_base_of_v<Entity, T>) {
        return detail::resolveEntity(id_.world, id_.slot, id_.generation);
    } else {
        return dynamic_cast<T*>(detail::resolveComponent(id_.world, id_.slot, id_.generation));
    }
}

}  // namespace cr
