#pragma once
// The base of every component: the fixed entry points the world calls, and the own enabled flag.
//
// Entry points, in the order a component meets them (see docs/architecture.md for the frame):
//   onCreated    once, when its object first becomes active in the hierarchy
//   onEnabled    when it becomes enabled and active (also right after onCreated)
//   onBegin      once, before its first per-frame step (a loading scene: after every object
//                of that scene was created and enabled)
//   onFixedStep  every fixed physics step (0.02 s of game time)
//   onFrame      every frame
//   onLateFrame  every frame, after every component's onFrame and the routines
//   onContact    when the object's character controller starts to touch a trigger zone
//   onDisabled   when it stops being enabled and active
//   onDestroyed  once, when the world removes it at the end of the frame it was destroyed in
#include <string>

#include "platform/core/ref.h"

namespace cr {

class Entity;
class World;
class Routine;
struct ComponentType;

// What a trigger contact hands to the components of the object that touched the zone.
struct Contact {
    Ref<Entity> zone;  // the zone's object; its tag may be read and changed
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Entity& entity() const { return *entity_; }
    World& world() const;

    // The own enabled flag. Enabling calls onEnabled when the object is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    // True while the component is enabled, its object active and it is not being destroyed.
    bool isLive() const { return live_ && !destroyPending_; }
    bool isDestroyPending() const { return destroyPending_; }

    SlotId slotId() const { return slot_; }
    // The registered type of this component, or nullptr for a type that is not declared.
    const ComponentType* type() const { return type_; }
    const std::string& typeName() const;

    // Runs `routine` at once up to its first wait; the world resumes it between frames. It ends
    // unfinished when this component is destroyed or its object deactivated.
    void startRoutine(Routine routine);

  protected:
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onBegin() {}
    virtual void onFixedStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onContact(const Contact&) {}
    virtual void onDestroyed() {}

  private:
    friend class World;
    friend class Entity;
    Entity* entity_ = nullptr;
    const ComponentType* type_ = nullptr;
    SlotId slot_;
    std::size_t orderIndex_ = 0;  // place in the world's step order
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // onEnabled ran without a matching onDisabled
    bool begun_ = false;
    bool beginQueued_ = false;
    bool destroyPending_ = false;
};

}  // namespace cr
