#pragma once
// The world: every live scene object and component, the frame loop's phases, game time, routines,
// scenes, input, preferences, randomness, the trace and the debug log.
//
// Where a frame begins: World::runFrame. Where a scene loads: World::applySceneLoad.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/controls.h"
#include "platform/core/entity.h"
#include "platform/core/game_clock.h"
#include "platform/core/preferences.h"
#include "platform/core/random_source.h"
#include "platform/core/routine.h"
#include "platform/core/scene_list.h"
#include "platform/core/trace.h"
#include "platform/core/world_system.h"

namespace cr {

class World {
  public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // ---- Objects ----
    // Creates an object (active) under `parent`, or as a root of the current scene.
    Entity& create(std::string name, Entity* parent = nullptr);
    // Marks an object (with its children) or a component for removal at the end of the frame.
    // From now on it gets no further steps, contacts or routines.
    void destroy(Entity& entity);
    void destroy(Component& component);
    // Leaves the children of an inactive object unmade: `make` creates them (under the object)
    // the first time it becomes active in the hierarchy, just before its components wake, so
    // they are created and enabled in the same order as children that were there all along.
    // A scene keeps what the chosen level does not use as a plan this way. For an object that is
    // active already, they are made at once.
    void deferChildren(Entity& entity, std::function<void(Entity&)> make);
    // Makes every deferred subtree now (inactive as the file has them), for tools that inspect a
    // whole scene.
    void makeDeferredChildren();

    // Active objects only, in creation order.
    Entity* findByName(std::string_view name) const;
    Entity* findByTag(std::string_view tag) const;
    // The first component of type T on an active object (any enabled state).
    template <class T>
    T* findFirst() const;
    // Same, including inactive objects.
    template <class T>
    T* findFirstIncludingInactive() const;
    // Every live (not yet removed) object, in creation order.
    const std::vector<Entity*>& entities() const { return order_; }
    // Looks an object up by its path ("Root/Child/Leaf"), active or not.
    Entity* findByPath(std::string_view path) const;

    // ---- Frame ----
    // Runs one whole frame of `unscaledSeconds`.
    void runFrame(double unscaledSeconds);
    GameClock& clock() { return clock_; }
    const GameClock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }

    // ---- Scenes ----
    SceneList& sceneList() { return scenes_; }
    // Requests a load; it takes effect after the current frame's work. The last request wins.
    void requestLoad(std::string_view name);
    void requestLoad(int buildIndex);
    // Loads at once (startup and tests). False, with the errors logged, when the scene is unknown
    // or fails validation; the running scene then stays as it was.
    bool loadNow(std::string_view name);
    bool loadNow(int buildIndex);
    const std::string& activeSceneName() const { return activeScene_.name; }
    int activeSceneIndex() const { return activeScene_.buildIndex; }
    bool sceneLoading() const { return building_; }

    // Per-scene slots filled by the renderer's components (plain ids, so the core needs no
    // rendering types): the scene's sky material and the main camera.
    std::string& skyMaterial() { return skyMaterial_; }
    Ref<Entity>& mainCamera() { return mainCamera_; }

    // ---- Services ----
    Controls& controls() { return controls_; }
    Preferences& prefs() { return prefs_; }
    RandomSource& random() { return random_; }
    Trace& trace() { return trace_; }
    // The debug log: standard error and the trace.
    void log(const std::string& line);
    void setLogToStderr(bool value) { logToStderr_ = value; }

    // Engine subsystems. The world owns them; one of each type.
    template <class S>
    S& addSystem(std::unique_ptr<S> system);
    template <class S>
    S* system() const;
    // Asks every system to let go of what it can make again (memory is short); traced as
    // `caches_released` with the count.
    std::size_t releaseCaches();

    // Requested by a script, a window close or the game; the driver ends the run.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    std::uint32_t serial() const { return serial_; }
    // Live (not removed) component count, for tests and benchmarks.
    std::size_t componentCount() const { return componentOrder_.size() - componentOrderHoles_; }
    // Length of the step order including the places of removed components not yet compacted:
    // at most twice the live count plus what one flush removed.
    std::size_t stepOrderLength() const { return componentOrder_.size(); }

    // Hands a trigger contact to every live component of `to`, in order. Physics calls it after
    // the phase in which the contact happened.
    void deliverContact(Entity& to, const Contact& contact);

    // Internal: used by Entity and Component.
    void componentAdded(Entity& entity, Component& component);
    void componentEnabledChanged(Component& component);
    void entityActiveChanged(Entity& entity);
    void startRoutine(Component& owner, Routine routine);
    Entity* entityAt(std::uint32_t slot, std::uint32_t generation) const;
    Component* componentAt(std::uint32_t slot, std::uint32_t generation) const;
    static World* bySerial(std::uint32_t serial);

  private:
    template <class T>
    struct SlotTable {
        struct Slot {
            T* item = nullptr;
            std::uint32_t generation = 1;
        };
        std::vector<Slot> slots;
        std::vector<std::uint32_t> free;
        std::uint32_t insert(T* item);
        void erase(std::uint32_t slot);
        T* at(std::uint32_t slot, std::uint32_t generation) const;
    };

    void refreshHierarchy(Entity& entity, bool parentActive);
    void makeChildrenOf(Entity& entity);
    void activateComponents(Entity& entity);
    void wake(Component& c);
    void deactivateComponents(Entity& entity);
    void queueBegin(Component& c);
    void runBegins();
    void runStep(void (Component::*step)());
    void runFixedSteps();
    void flushDestroyed();
    void removeEntityNow(Entity& entity);
    void removeComponentNow(Component& component);
    void compactStepOrder();
    void applyPendingLoad();
    bool applySceneLoad(const SceneDef& def);
    void phaseEnded(FramePhase phase);
    void markDestroyed(Entity& entity);
    static bool eligible(const Component& c) { return c.live_ && c.begun_ && !c.destroyPending_; }

    std::uint32_t serial_;
    SlotTable<Entity> entitySlots_;
    SlotTable<Component> componentSlots_;
    std::vector<Entity*> order_;  // live entities, creation order
    // Live components in creation order (the step order). A removed component leaves a null
    // that steps skip; compactStepOrder closes the gaps between passes.
    std::vector<Component*> componentOrder_;
    std::size_t componentOrderHoles_ = 0;
    int passesRunning_ = 0;  // step passes walking componentOrder_ by index right now
    std::vector<Ref<Component>> beginQueue_;
    std::vector<Ref<Entity>> destroyedEntities_;
    std::vector<Ref<Component>> destroyedComponents_;
    bool flushNeeded_ = false;

    GameClock clock_;
    RoutineScheduler routines_{clock_};
    Controls controls_;
    Preferences prefs_;
    RandomSource random_;
    Trace trace_;
    bool logToStderr_ = true;

    SceneList scenes_;
    SceneDef activeScene_;
    int sceneCounter_ = 0;
    int currentScene_ = 0;
    bool building_ = false;    // objects are being created by a scene builder
    bool sceneReady_ = false;  // the active scene has finished loading (for `active` events)
    std::optional<std::string> pendingLoadName_;
    std::optional<int> pendingLoadIndex_;
    std::string skyMaterial_;
    Ref<Entity> mainCamera_;

    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
    bool quitRequested_ = false;
};

template <class T>
T* World::findFirst() const {
    for (Entity* e : order_) {
        if (!e->activeInHierarchy() || e->isDestroyPending()) continue;
        if (T* c = e->component<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* World::findFirstIncludingInactive() const {
    for (Entity* e : order_) {
        if (e->isDestroyPending()) continue;
        if (T* c = e->component<T>()) return c;
    }
    return nullptr;
}

template <class S>
S& World::addSystem(std::unique_ptr<S> system) {
    S& ref = *system;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(system));
    return ref;
}

template <class S>
S* World::system() const {
    for (const auto& [type, sys] : systems_) {
        if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
    }
    return nullptr;
}

}  // namespace cr
