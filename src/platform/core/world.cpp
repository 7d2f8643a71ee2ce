#include "platform/core/world.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/component_type.h"
#include "platform/core/message_text.h"

namespace cr {

// ---- Live worlds, so that a Ref can tell a gone world from a live one ----

namespace {
std::vector<std::pair<std::uint32_t, World*>>& liveWorlds() {
    static std::vector<std::pair<std::uint32_t, World*>> worlds;
    return worlds;
}
std::uint32_t nextSerial = 1;
}  // namespace

World* World::bySerial(std::uint32_t serial) {
    for (const auto& [s, w] : liveWorlds()) {
        if (s == serial) return w;
    }
    return nullptr;
}

namespace detail {
Entity* resolveEntity(std::uint32_t world, std::uint32_t slot, std::uint32_t generation) {
    World* w = World::bySerial(world);
    return w ? w->entityAt(slot, generation) : nullptr;
}
Component* resolveComponent(std::uint32_t world, std::uint32_t slot, std::uint32_t generation) {
    World* w = World::bySerial(world);
    return w ? w->componentAt(slot, generation) : nullptr;
}
}  // namespace detail

// ---- Slot tables ----

template <class T>
std::uint32_t World::SlotTable<T>::insert(T* item) {
    if (!free.empty()) {
        std::uint32_t slot = free.back();
        free.pop_back();
        slots[slot].item = item;
        return slot;
    }
    slots.push_back(Slot{item, 1});
    return static_cast<std::uint32_t>(slots.size() - 1);
}

template <class T>
void World::SlotTable<T>::erase(std::uint32_t slot) {
    slots[slot].item = nullptr;
    ++slots[slot].generation;  // every Ref to the old occupant now reads as empty
    free.push_back(slot);
}

template <class T>
T* World::SlotTable<T>::at(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    return s.generation == generation ? s.item : nullptr;
}

// ---- Construction ----

World::World() : serial_(nextSerial++) {
    liveWorlds().emplace_back(serial_, this);
    trace_.setClock(&clock_);
    clock_.onTimeScaleChanged = [this](double value) {
        trace_.write("time_scale", {{"value", value}});
    };
    prefs_.onWrite = [this](std::string_view key, int value) {
        trace_.write("prefs", {{"key", key}, {"value", value}});
    };
    prefs_.onErase = [this](std::string_view key) { trace_.write("prefs_erased", {{"key", key}}); };
    controls_.warn = [this](const std::string& line) { log("warning: " + line); };
}

World::~World() {
    routines_.cancelAll();
    // Tear down every object without calling back into game code: the world is going away.
    for (Entity* e : order_) {
        for (auto& c : e->components_)
            c->destroyPending_ = true;
    }
    std::vector<Entity*> roots;
    for (Entity* e : order_) {
        if (!e->parent_) roots.push_back(e);
    }
    order_.clear();
    componentOrder_.clear();
    for (Entity* r : roots) {
        // Collected first: deleting an object would leave its children unreachable.
        std::vector<Entity*> all;
        r->forEachInSubtree([&all](Entity& e) { all.push_back(&e); });
        for (Entity* e : all)
            delete e;
    }
    systems_.clear();
    auto& worlds = liveWorlds();
    std::erase_if(worlds, [this](const auto& p) { return p.second == this; });
}

Entity* World::entityAt(std::uint32_t slot, std::uint32_t generation) const {
    return entitySlots_.at(slot, generation);
}

Component* World::componentAt(std::uint32_t slot, std::uint32_t generation) const {
    return componentSlots_.at(slot, generation);
}

// ---- Objects ----

Entity& World::create(std::string name, Entity* parent) {
    auto* e = new Entity(*this, std::move(name));
    e->slot_ = SlotId{serial_, entitySlots_.insert(e), 0};
    e->slot_.generation = entitySlots_.slots[e->slot_.slot].generation;
    e->sceneId_ = parent ? parent->sceneId_ : currentScene_;
    order_.push_back(e);
    if (parent) {
        e->parent_ = parent;
        parent->children_.push_back(e);
    }
    const bool parentActive = parent ? parent->activeInHierarchy_ : true;
    e->activeInHierarchy_ = parentActive && e->activeSelf_;
    return *e;
}

void World::componentAdded(Entity& entity, Component& c) {
    c.entity_ = &entity;
    c.slot_ = SlotId{serial_, componentSlots_.insert(&c), 0};
    c.slot_.generation = componentSlots_.slots[c.slot_.slot].generation;
    c.orderIndex_ = componentOrder_.size();
    componentOrder_.push_back(&c);
    // While a scene is being built, its objects wake up together once it is complete.
    if (!building_ && entity.activeInHierarchy_ && !entity.destroyPending_) wake(c);
}

// Created once (when its object is first active), then enabled when its own flag allows; each
// callback may change the state the next step depends on, so every step checks again.
void World::wake(Component& c) {
    if (c.destroyPending_ || !c.entity_->activeInHierarchy_) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreated();
    }
    if (c.enabled_ && !c.live_ && c.entity_->activeInHierarchy_ && !c.destroyPending_) {
        c.live_ = true;
        c.onEnabled();
        queueBegin(c);
    }
}

void World::queueBegin(Component& c) {
    if (c.begun_ || c.beginQueued_) return;
    c.beginQueued_ = true;
    beginQueue_.emplace_back(&c);
}

void World::componentEnabledChanged(Component& c) {
    if (building_ || c.destroyPending_ || !c.entity_->activeInHierarchy_) return;
    if (c.enabled_ && !c.live_) {
        wake(c);
    } else if (!c.enabled_ && c.live_) {
        c.live_ = false;
        c.onDisabled();
    }
}

void World::entityActiveChanged(Entity& entity) {
    const bool parentActive = entity.parent_ ? entity.parent_->activeInHierarchy_ : true;
    if (sceneReady_ && !building_) {
        trace_.write("active", {{"object", entity.path()}, {"value", entity.activeSelf_}});
    }
    refreshHierarchy(entity, parentActive);
}

// Recomputes active-in-hierarchy below `entity` and wakes or stops the components whose state
// changed: components of an object first, then its children in order.
void World::refreshHierarchy(Entity& entity, bool parentActive) {
    const bool now = parentActive && entity.activeSelf_;
    // Made while the object still reads inactive, so they are created asleep and wake below.
    if (now && !building_ && entity.deferredChildren_ && !entity.destroyPending_)
        makeChildrenOf(entity);
    const bool was = entity.activeInHierarchy_;
    entity.activeInHierarchy_ = now;
    if (building_) {
        for (Entity* ch : entity.children_)
            refreshHierarchy(*ch, now);
        return;
    }
    if (now && !was) activateComponents(entity);
    if (!now && was) deactivateComponents(entity);
    // Copy: a callback may re-parent children.
    const std::vector<Entity*> children = entity.children_;
    for (Entity* ch : children) {
        if (ch->parent_ == &entity && entity.activeInHierarchy_ == now) refreshHierarchy(*ch, now);
    }
}

void World::deferChildren(Entity& entity, std::function<void(Entity&)> make) {
    entity.deferredChildren_ = std::move(make);
    if (!entity.activeInHierarchy_ || entity.destroyPending_) return;
    // An active object has no first activation to wait for: its children are made at once and,
    // outside a scene load (which wakes what it made), woken as children that just became active.
    const std::size_t before = entity.children_.size();
    makeChildrenOf(entity);
    if (building_) return;
    for (std::size_t i = before; i < entity.children_.size(); ++i) {
        Entity& child = *entity.children_[i];
        child.forEachInSubtree([](Entity& e) { e.activeInHierarchy_ = false; });
        refreshHierarchy(child, entity.activeInHierarchy_);
    }
}

void World::makeDeferredChildren() {
    // Index loop: making children adds objects, some with deferred children of their own.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Entity& e = *order_[i];
        if (e.deferredChildren_ && !e.destroyPending_) makeChildrenOf(e);
    }
}

void World::makeChildrenOf(Entity& entity) {
    auto make = std::move(entity.deferredChildren_);
    entity.deferredChildren_ = nullptr;
    // As during a scene load: the new objects wake once all of them exist.
    const bool outer = building_;
    building_ = true;
    make(entity);
    building_ = outer;
}

void World::activateComponents(Entity& entity) {
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < entity.components_.size(); ++i) {
        Component& c = *entity.components_[i];
        if (!entity.activeInHierarchy_ || entity.destroyPending_) return;
        wake(c);
    }
}

void World::deactivateComponents(Entity& entity) {
    for (std::size_t i = 0; i < entity.components_.size(); ++i) {
        Component& c = *entity.components_[i];
        // Routines end when their object is deactivated, whatever the component's own flag.
        routines_.cancelOwnedBy(&c);
        if (c.live_) {
            c.live_ = false;
            c.onDisabled();
        }
    }
}

void World::destroy(Entity& entity) {
    if (entity.destroyPending_) return;
    markDestroyed(entity);
    destroyedEntities_.emplace_back(&entity);
    flushNeeded_ = true;
}

void World::markDestroyed(Entity& entity) {
    entity.destroyPending_ = true;
    // Its children can no longer be made: what would make them (a scene plan) goes at once.
    entity.deferredChildren_ = nullptr;
    for (auto& c : entity.components_) {
        c->destroyPending_ = true;
        routines_.cancelOwnedBy(c.get());
    }
    for (Entity* ch : entity.children_)
        markDestroyed(*ch);
}

void World::destroy(Component& c) {
    if (c.destroyPending_) return;
    c.destroyPending_ = true;
    routines_.cancelOwnedBy(&c);
    destroyedComponents_.emplace_back(&c);
    flushNeeded_ = true;
}

void World::flushDestroyed() {
    if (!flushNeeded_) return;
    flushNeeded_ = false;
    // Callbacks below may destroy more; those go into the next flush.
    auto components = std::move(destroyedComponents_);
    auto entities = std::move(destroyedEntities_);
    destroyedComponents_.clear();
    destroyedEntities_.clear();
    for (auto& ref : components) {
        if (Component* c = ref.get()) removeComponentNow(*c);
    }
    for (auto& ref : entities) {
        if (Entity* e = ref.get()) removeEntityNow(*e);
    }
    compactStepOrder();
}

// Closes the gaps once they make up half the list, so a compaction costs no more than the
// removals that caused it, and the list never grows with the number of objects ever made.
// Never during a step pass: passes walk the list by index.
void World::compactStepOrder() {
    if (passesRunning_ > 0 || componentOrderHoles_ * 2 < componentOrder_.size()) return;
    std::erase(componentOrder_, nullptr);
    for (std::size_t i = 0; i < componentOrder_.size(); ++i)
        componentOrder_[i]->orderIndex_ = i;
    componentOrderHoles_ = 0;
}

void World::removeComponentNow(Component& c) {
    routines_.cancelOwnedBy(&c);
    if (c.live_) {
        c.live_ = false;
        c.onDisabled();
    }
    if (c.created_) c.onDestroyed();
    componentSlots_.erase(c.slot_.slot);
    // Constant time: the place is known; the gap is closed by the next compaction.
    componentOrder_[c.orderIndex_] = nullptr;
    ++componentOrderHoles_;
    Entity& e = *c.entity_;
    auto it = std::find_if(e.components_.begin(), e.components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != e.components_.end()) e.components_.erase(it);
}

void World::removeEntityNow(Entity& entity) {
    // Children first, so every component sees its parent still in place when it is told.
    while (!entity.children_.empty())
        removeEntityNow(*entity.children_.back());
    while (!entity.components_.empty()) {
        Component& c = *entity.components_.back();
        c.destroyPending_ = true;
        removeComponentNow(c);
    }
    if (entity.parent_) {
        auto& siblings = entity.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &entity), siblings.end());
    }
    entitySlots_.erase(entity.slot_.slot);
    std::erase(order_, &entity);
    delete &entity;
}

Entity* World::findByName(std::string_view name) const {
    for (Entity* e : order_) {
        if (e->activeInHierarchy_ && !e->destroyPending_ && e->name_ == name) return e;
    }
    return nullptr;
}

Entity* World::findByTag(std::string_view tag) const {
    for (Entity* e : order_) {
        if (e->activeInHierarchy_ && !e->destroyPending_ && e->tag_ == tag) return e;
    }
    return nullptr;
}

Entity* World::findByPath(std::string_view path) const {
    for (Entity* e : order_) {
        if (!e->destroyPending_ && e->path() == path) return e;
    }
    return nullptr;
}

void World::deliverContact(Entity& to, const Contact& contact) {
    if (to.destroyPending_ || !to.activeInHierarchy_) return;
    // Index loop: a handler may add components; one destroyed by an earlier handler is skipped.
    for (std::size_t i = 0; i < to.components_.size(); ++i) {
        Component& c = *to.components_[i];
        if (c.live_ && !c.destroyPending_) c.onContact(contact);
    }
}

void World::startRoutine(Component& owner, Routine routine) {
    // A component that is being destroyed or whose object is inactive cannot run routines.
    if (owner.destroyPending_ || !owner.entity_->activeInHierarchy_) return;
    routines_.start(&owner, std::move(routine));
}

// ---- The frame ----

void World::phaseEnded(FramePhase phase) {
    for (auto& [type, sys] : systems_)
        sys->phaseEnded(*this, phase);
}

void World::runBegins() {
    // Objects woken by a begin step begin in this same pass; the bound only guards against a
    // begin step that wakes objects forever.
    for (int pass = 0; pass < 64 && !beginQueue_.empty(); ++pass) {
        auto queue = std::move(beginQueue_);
        beginQueue_.clear();
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            c->beginQueued_ = false;
            if (c->begun_ || !c->live_ || c->destroyPending_) continue;
            c->begun_ = true;
            c->onBegin();
        }
    }
}

void World::runStep(void (Component::*step)()) {
    // Components added during the pass are not stepped before their begin.
    const std::size_t count = componentOrder_.size();
    ++passesRunning_;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = componentOrder_[i];
        if (c && eligible(*c)) (c->*step)();
    }
    --passesRunning_;
}

void World::runFixedSteps() {
    const int steps = clock_.takeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        clock_.setInFixedStep(true);
        runStep(&Component::onFixedStep);
        clock_.setInFixedStep(false);
        phaseEnded(FramePhase::Fixed);
    }
}

void World::runFrame(double unscaledSeconds) {
    clock_.beginFrame(unscaledSeconds);
    controls_.beginFrame();
    for (auto& [type, sys] : systems_)
        sys->frameStarted(*this);
    phaseEnded(FramePhase::Input);

    runBegins();
    phaseEnded(FramePhase::Begin);

    runFixedSteps();

    runStep(&Component::onFrame);
    phaseEnded(FramePhase::Frame);

    routines_.resumeDue();
    phaseEnded(FramePhase::Routines);

    runStep(&Component::onLateFrame);
    phaseEnded(FramePhase::Late);

    for (auto& [type, sys] : systems_)
        sys->render(*this);
    phaseEnded(FramePhase::Render);

    routines_.resumeEndOfFrame();
    phaseEnded(FramePhase::EndOfFrame);

    flushDestroyed();
    phaseEnded(FramePhase::Flush);

    applyPendingLoad();
    phaseEnded(FramePhase::SceneLoad);
}

// ---- Scenes ----

void World::requestLoad(std::string_view name) {
    pendingLoadName_ = std::string(name);
    pendingLoadIndex_.reset();
}

void World::requestLoad(int buildIndex) {
    pendingLoadIndex_ = buildIndex;
    pendingLoadName_.reset();
}

void World::applyPendingLoad() {
    if (!pendingLoadName_ && !pendingLoadIndex_) return;
    if (pendingLoadName_) {
        std::string name = *pendingLoadName_;
        pendingLoadName_.reset();
        loadNow(name);
    } else {
        int index = *pendingLoadIndex_;
        pendingLoadIndex_.reset();
        loadNow(index);
    }
}

bool World::loadNow(std::string_view name) {
    const SceneDef* def = scenes_.byName(name);
    if (!def) {
        log("error: no scene named " + quotedForMessage(name) + " in the build list");
        return false;
    }
    return applySceneLoad(*def);
}

bool World::loadNow(int buildIndex) {
    const SceneDef* def = scenes_.byIndex(buildIndex);
    if (!def) {
        log("error: no scene with build index " + std::to_string(buildIndex) +
            " in the build list");
        return false;
    }
    return applySceneLoad(*def);
}

bool World::applySceneLoad(const SceneDef& def) {
    // Validate first: a scene that fails is never entered and the running one stays intact.
    std::string errors;
    SceneBuilder build = def.prepare ? def.prepare(errors) : SceneBuilder{};
    if (!build) {
        log("error: scene \"" + def.name + "\" was not loaded:");
        std::size_t start = 0;
        while (start < errors.size()) {
            std::size_t end = errors.find('\n', start);
            if (end == std::string::npos) end = errors.size();
            if (end > start) log("  " + errors.substr(start, end - start));
            start = end + 1;
        }
        return false;
    }

    // Unload everything that does not survive scene loads.
    flushDestroyed();
    sceneReady_ = false;
    for (Entity* e : std::vector<Entity*>(order_)) {
        if (e && !e->parent_ && !e->keptAcrossLoads() && !e->destroyPending_) destroy(*e);
    }
    flushDestroyed();
    controls_.sceneChanged();
    skyMaterial_.clear();
    mainCamera_.reset();

    const SceneDef active = def;  // `def` may live in the list we are about to use
    activeScene_ = active;
    currentScene_ = ++sceneCounter_;
    const std::size_t firstNew = order_.size();

    building_ = true;
    build(*this);
    building_ = false;

    // Wake the new scene: every active object's components are created and enabled, objects in
    // creation order (parents before children). Begins follow at the start of the next frame.
    const std::vector<Entity*> created(order_.begin() + static_cast<std::ptrdiff_t>(firstNew),
                                       order_.end());
    for (Entity* e : created) {
        if (!e->parent_) refreshHierarchy(*e, true);
    }
    for (Entity* e : created) {
        Ref<Entity> alive(e);
        if (!alive) continue;
        if (e->activeInHierarchy_ && !e->destroyPending_) activateComponents(*e);
    }
    sceneReady_ = true;
    trace_.write("scene", {{"name", active.name}, {"index", active.buildIndex}});
    for (auto& [type, sys] : systems_)
        sys->sceneLoaded(*this);
    return true;
}

void World::log(const std::string& line) {
    if (logToStderr_) {
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    trace_.write("log", {{"value", line}});
}

std::size_t World::releaseCaches() {
    std::size_t released = 0;
    for (auto& [type, system] : systems_)
        released += system->releaseCaches(*this);
    trace().write("caches_released", {{"count", released}});
    return released;
}

}  // namespace cr
