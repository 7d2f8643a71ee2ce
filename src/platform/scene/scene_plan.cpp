#include "platform/scene/scene_plan.h"

#include <algorithm>
#include <deque>

#include "platform/core/asset_ref.h"
#include "platform/core/world.h"
#include "platform/scene/bounded_json.h"
#include "platform/scene/scene_reader.h"

namespace cr {

namespace {

// Splits "a/b/c" into its parts (empty parts kept, so they name nothing).
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Why `ref`, which names nothing that is read, is refused when it names an object inside
// waiting text: by one of the ids there, or by a path below the waiting object. Empty otherwise.
std::string intoWaitingText(const ScenePlan& plan, int scope, std::string_view ref) {
    if (scope != 0) return "";
    const bool byPath = ref.size() > 1 && ref[1] == '/';
    const std::string_view first = byPath ? ref.substr(2) : ref.substr(1, ref.find('/') - 1);
    for (const WaitingText& w : plan.waiting) {
        if (w.root < 0) continue;
        const std::string& rootPath = plan.objects[static_cast<std::size_t>(w.root)].path;
        const bool inside =
            byPath ? first.size() > rootPath.size() && first.starts_with(rootPath) &&
                         first[rootPath.size()] == '/'
                   : std::find(w.kept.ids.begin(), w.kept.ids.end(), first) != w.kept.ids.end();
        if (!inside) continue;
        return "\"" + std::string(ref) + "\" names an object inside \"" + rootPath +
               "\", whose children are built on its first activation: only \"" + rootPath +
               "\" itself can be named from outside it";
    }
    return "";
}

// The object's path from the roots of the file placed as `scope`.
std::string_view pathIn(const ScenePlan& plan, const ScopePlan& scope, int index) {
    const std::string& path = plan.objects[static_cast<std::size_t>(index)].path;
    return std::string_view(path).substr(std::min(scope.pathStart, path.size()));
}

std::vector<int> objectsByPath(const ScenePlan& plan, const ScopePlan& s) {
    const std::size_t end = std::min(s.endObject, plan.objects.size());
    std::vector<int> sorted;
    sorted.reserve(end > s.firstObject ? end - s.firstObject : 0);
    for (std::size_t i = s.firstObject; i < end; ++i)
        sorted.push_back(static_cast<int>(i));
    // Stable: objects of one path stay in file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int a, int b) { return pathIn(plan, s, a) < pathIn(plan, s, b); });
    return sorted;
}

int resolvePath(const ScenePlan& plan, int scope, std::string_view ref, std::string& error) {
    const ScopePlan& s = plan.scopes[static_cast<std::size_t>(scope)];
    std::vector<int> unfinished;  // a file still being read is sorted afresh each time
    if (s.endObject == ScopePlan::kOpen) {
        unfinished = objectsByPath(plan, s);
    } else if (!s.byPathMade) {
        s.byPath = objectsByPath(plan, s);
        s.byPathMade = true;
    }
    const std::vector<int>& sorted = s.endObject == ScopePlan::kOpen ? unfinished : s.byPath;
    const std::string_view wanted = ref.substr(2);
    const auto [from, to] =
        std::equal_range(sorted.begin(), sorted.end(), wanted, [&](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>) {
                return pathIn(plan, s, a) < b;
            } else {
                return a < pathIn(plan, s, b);
            }
        });
    if (from == to) {
        error = intoWaitingText(plan, scope, ref);
        if (error.empty()) error = "\"" + std::string(ref) + "\" names no object of this file";
        return -1;
    }
    if (to - from > 1) {
        error = "\"" + std::string(ref) + "\" is ambiguous: " + std::to_string(to - from) +
                " objects have that path (give the one you mean an \"id\")";
        return -1;
    }
    return *from;
}

int resolveIds(const ScenePlan& plan, int scope, std::string_view ref, std::string& error) {
    int index = -1;
    std::string walked;  // the ids resolved so far, for messages
    for (std::string_view id : splitPath(ref.substr(1))) {
        if (index >= 0) {
            const ObjectPlan& o = plan.objects[static_cast<std::size_t>(index)];
            if (o.instance < 0) {
                error = "\"" + std::string(ref) + "\": \"@" + walked + "\" (object \"" + o.path +
                        "\") instances no part";
                return -1;
            }
            scope = o.instance;
        }
        const ScopePlan& s = plan.scopes[static_cast<std::size_t>(scope)];
        auto it = s.ids.find(id);
        if (it == s.ids.end()) {
            error = index < 0 ? intoWaitingText(plan, scope, ref) : "";
            if (!error.empty()) return -1;
            error = "\"" + std::string(ref) + "\" names no object of " +
                    (index < 0 ? std::string("this file")
                               : "the instance \"@" + walked + "\" (" + s.file + ")") +
                    " (no id \"" + std::string(id) + "\")";
            return -1;
        }
        index = it->second;
        if (!walked.empty()) walked += '/';
        walked += id;
    }
    return index;
}

}  // namespace

int resolveReference(const ScenePlan& plan, int scope, std::string_view ref, std::string& error) {
    if (ref.size() < 2 || ref[0] != '@') {
        error = "a reference is \"@id\" or \"@/Root/Child\", not \"" + std::string(ref) + "\"";
        return -1;
    }
    return ref[1] == '/' ? resolvePath(plan, scope, ref, error)
                         : resolveIds(plan, scope, ref, error);
}

bool PlanContext::entity(const std::string& ref, Entity** out, std::string& error) {
    const int index = resolveReference(plan_, scope_, ref, error);
    if (index < 0) return false;
    if (out) *out = entities_ ? (*entities_)[static_cast<std::size_t>(index)] : nullptr;
    if (references_) references_->push_back({from_, index, scope_, ref});
    return true;
}

bool PlanContext::hasComponent(const std::string& ref, std::type_index type, std::string& error) {
    const int index = resolveReference(plan_, scope_, ref, error);
    if (index < 0) return false;
    const ObjectPlan& target = plan_.objects[static_cast<std::size_t>(index)];
    for (const ComponentPlan& c : target.components) {
        if (c.type->type == type) return true;
    }
    error = "\"" + ref + "\" (object \"" + target.path + "\") has no " +
            detail::declaredTypeName(type) + " component";
    return false;
}

bool PlanContext::asset(std::string_view kind, const std::string& name, std::string& error) {
    // Applying a checked plan: every asset name was checked (and recorded) when it was read.
    if (entities_) return true;
    return AssetCatalog::global().check(kind, name, error);
}

void markSubtrees(ScenePlan& plan) {
    std::vector<ObjectPlan>& objects = plan.objects;
    // Parents come before their children, so a subtree is one run of the list.
    for (std::size_t i = objects.size(); i-- > 0;) {
        ObjectPlan& o = objects[i];
        o.subtreeEnd = std::max(o.subtreeEnd, i + 1);
        if (o.parent >= 0) {
            std::size_t& end = objects[static_cast<std::size_t>(o.parent)].subtreeEnd;
            end = std::max(end, o.subtreeEnd);
        }
    }
    // An object shown at load has no first activation to wait for: it is built with the scene.
    std::vector<bool> shown(objects.size(), false);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ObjectPlan& o = objects[i];
        shown[i] = o.active && (o.parent < 0 || shown[static_cast<std::size_t>(o.parent)]);
        if (!o.buildOnActivation || shown[i] || o.laterRoot >= 0) continue;
        o.childrenLater = o.subtreeEnd > i + 1;
        for (std::size_t k = i + 1; k < o.subtreeEnd; ++k)
            objects[k].laterRoot = static_cast<int>(i);
    }
}

std::string reachIntoLaterSubtree(const ScenePlan& plan, const PlanReference& reference) {
    const ObjectPlan& target = plan.objects[static_cast<std::size_t>(reference.to)];
    if (target.laterRoot < 0) return "";
    // Subtrees that wait do not nest: the same root means the same subtree.
    if (plan.objects[static_cast<std::size_t>(reference.from)].laterRoot == target.laterRoot)
        return "";
    const auto root = static_cast<std::size_t>(target.laterRoot);
    const std::string& rootPath = plan.objects[root].path;
    return "\"" + reference.ref + "\" names \"" + target.path + "\", inside \"" + rootPath +
           "\", whose children are built on its first activation: only \"" + rootPath +
           "\" itself can be named from outside it";
}

void markWaitingObjects(ScenePlan& plan, int root, std::size_t first) {
    std::vector<ObjectPlan>& objects = plan.objects;
    for (std::size_t i = objects.size(); i-- > first;) {
        ObjectPlan& o = objects[i];
        o.laterRoot = root;
        o.subtreeEnd = std::max(o.subtreeEnd, i + 1);
        if (o.parent != root) {
            std::size_t& end = objects[static_cast<std::size_t>(o.parent)].subtreeEnd;
            end = std::max(end, o.subtreeEnd);
        }
    }
}

void keepLaterReferences(ScenePlan& plan, std::vector<PlanReference> references) {
    std::erase_if(references, [&](const PlanReference& r) {
        return plan.objects[static_cast<std::size_t>(r.from)].laterRoot < 0;
    });
    plan.laterReferences = std::move(references);
}

std::shared_ptr<PartDocuments> makePartDocuments() {
    return std::shared_ptr<PartDocuments>(new PartDocuments, [](PartDocuments* parts) {
        for (auto& [name, part] : *parts)
            releaseDocument(part);
        delete parts;
    });
}

ScenePlan::~ScenePlan() {
    releaseDocument(document);
}

// A subtree kept for its first activation: its objects (parents as indices here, -1 for the
// object that waits), their field values, and every reference they make, already resolved.
struct SubtreePlan {
    SubtreePlan() = default;
    SubtreePlan(const SubtreePlan&) = delete;
    SubtreePlan& operator=(const SubtreePlan&) = delete;
    ~SubtreePlan() {
        for (nlohmann::json& value : values)
            releaseDocument(value);
    }

    std::vector<ObjectPlan> objects;
    std::deque<nlohmann::json> values;     // taken from the scene's document
    std::shared_ptr<PartDocuments> parts;  // a part's own values stay in the part
    std::map<std::pair<int, std::string>, int, std::less<>> targets;  // (scope, ref) -> target
    // A target outside the subtree is -1 - its index here; these are plan indices of objects
    // made with the scene, which each build of the scene hands over as they were made.
    std::vector<std::size_t> outside;
    SceneLimits limits;
};

namespace {

// Hands out the targets a subtree's references were resolved to when the scene was read.
class SubtreeContext final : public FieldContext {
  public:
    SubtreeContext(const SubtreePlan& plan, int scope, const std::vector<Entity*>& made,
                   const std::vector<Ref<Entity>>& outside)
        : plan_(plan), scope_(scope), made_(made), outside_(outside) {}

    bool entity(const std::string& ref, Entity** out, std::string& error) override {
        auto it = plan_.targets.find(std::make_pair(scope_, ref));
        if (it == plan_.targets.end()) {
            error = "\"" + ref + "\" was not resolved when the scene was read";
            return false;
        }
        if (out) {
            const int target = it->second;
            *out = target >= 0 ? made_[static_cast<std::size_t>(target)]
                               : outside_[static_cast<std::size_t>(-1 - target)].get();
        }
        return true;
    }
    bool hasComponent(const std::string&, std::type_index, std::string&) override { return true; }
    bool asset(std::string_view, const std::string&, std::string&) override { return true; }
    std::size_t maxArrayLength() const override { return plan_.limits.maxArrayLength; }

  private:
    const SubtreePlan& plan_;
    int scope_;
    const std::vector<Entity*>& made_;
    const std::vector<Ref<Entity>>& outside_;
};

// Pass 1 for one object: the object and its components (its flag set before any child exists,
// so children are made inactive in the hierarchy under an inactive parent).
Entity& makeObject(const ObjectPlan& o, Entity* parent, World& world,
                   std::vector<Component*>& components) {
    Entity& e = world.create(o.name, parent);
    e.setTag(o.tag);
    e.setLocalPosition(o.position);
    if (o.eulerDegrees) {
        e.setLocalEulerAngles(*o.eulerDegrees);
    } else {
        e.setLocalRotation(o.rotation);
    }
    e.setLocalScale(o.scale);
    for (const ComponentPlan& c : o.components) {
        auto component = c.type->make();
        if (!c.enabled) component->setEnabled(false);
        components.push_back(&e.addComponent(std::move(component), c.type));
    }
    if (!o.active) e.setActive(false);
    return e;
}

// Pass 2 for one object. The plan was checked, so a failure here is a bug in a field codec
// (validation and applying disagree); it is logged rather than left silent.
template <class MakeContext>
void fillFields(const ObjectPlan& o, const std::vector<Component*>& components, World& world,
                const MakeContext& contextFor) {
    for (std::size_t j = 0; j < o.components.size(); ++j) {
        const ComponentPlan& c = o.components[j];
        for (const FieldSet& set : c.fieldSets) {
            auto ctx = contextFor(set.scope);
            for (const auto& [key, value] : set.fields->items()) {
                const FieldDecl* decl = c.type->field(key);
                std::string error;
                if (decl && decl->read(components[j], value, ctx, error)) continue;
                world.log("error: " + o.path + ": " + c.type->name + "." + key +
                          " could not be applied: " + error);
            }
        }
    }
}

// Both passes for the objects [first, size) of `objects`, the children of `root` and theirs:
// `made` (indexed like `objects`) holds every object made before them, and `root` at
// `rootIndex` (-1: before the first). `contextFor(scope)` resolves their references.
template <class MakeContext>
void buildBelow(const std::vector<ObjectPlan>& objects, std::size_t first, Entity& root,
                int rootIndex, std::vector<Entity*>& made, const MakeContext& contextFor) {
    World& world = root.world();
    std::vector<std::vector<Component*>> components(objects.size() - first);
    for (std::size_t i = first; i < objects.size(); ++i) {
        const ObjectPlan& o = objects[i];
        Entity* parent = o.parent == rootIndex ? &root : made[static_cast<std::size_t>(o.parent)];
        made[i] = &makeObject(o, parent, world, components[i - first]);
    }
    for (std::size_t i = first; i < objects.size(); ++i)
        fillFields(objects[i], components[i - first], world, contextFor);
}

// `outside`: the objects of the scene that references from the subtree name, as this build
// made them (SubtreePlan::outside).
void buildSubtree(const SubtreePlan& plan, const std::vector<Ref<Entity>>& outside, Entity& root) {
    std::vector<Entity*> made(plan.objects.size(), nullptr);
    buildBelow(plan.objects, 0, root, -1, made,
               [&](int scope) { return SubtreeContext(plan, scope, made, outside); });
}

// Takes the subtree below plan object `root` out of the plan: its objects, the values of the
// scene's own file they use (a part's stay in the part, which is shared), and its references
// from `reference` on (sorted by the referring object).
std::shared_ptr<const SubtreePlan> takeSubtree(
    ScenePlan& plan, std::size_t root, std::vector<PlanReference>::const_iterator& reference) {
    auto sub = std::make_shared<SubtreePlan>();
    sub->parts = plan.parts;
    sub->limits = plan.limits;
    const std::size_t first = root + 1;
    const std::size_t end = plan.objects[root].subtreeEnd;
    sub->objects.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        ObjectPlan& o = sub->objects.emplace_back(std::move(plan.objects[i]));
        o.parent = o.parent == static_cast<int>(root) ? -1 : o.parent - static_cast<int>(first);
        o.pointer.clear();
        for (ComponentPlan& c : o.components) {
            for (FieldSet& set : c.fieldSets) {
                set.pointer.clear();
                // Scope 0 is the scene's own file: the value lies in `plan.document`, which
                // the plan owns and no other field set shares.
                if (set.scope != 0) continue;
                auto& value = const_cast<nlohmann::json&>(*set.fields);
                set.fields = &sub->values.emplace_back(std::move(value));
            }
        }
    }
    const auto last = plan.laterReferences.cend();
    for (; reference != last && static_cast<std::size_t>(reference->from) < end; ++reference) {
        const auto to = static_cast<std::size_t>(reference->to);
        int target = 0;
        if (to >= first && to < end) {
            target = static_cast<int>(to - first);
        } else {
            sub->outside.push_back(to);
            target = -static_cast<int>(sub->outside.size());
        }
        sub->targets.emplace(std::make_pair(reference->scope, reference->ref), target);
    }
    return sub;
}

// Reads waiting text `index` and builds its objects below `root`, which is being activated.
// `made`: the objects the scene's build made, by plan index. A text that does not read is said
// in the log, as its load would have said it, and the object stays without children.
void buildWaitingText(ScenePlan& plan, std::size_t index, const std::vector<Ref<Entity>>& made,
                      Entity& root) {
    World& world = root.world();
    std::vector<SceneError> errors;
    const std::unique_ptr<WaitingObjects> read = readWaitingText(plan, index, errors);
    if (!read) {
        for (const SceneError& e : errors)
            world.log("error: " + e.toString());
        world.log("error: " + plan.scopes.front().file + ": the children of \"" + root.path() +
                  "\" were not built: they do not read (see above)");
        return;
    }
    std::vector<Entity*> entities(plan.objects.size(), nullptr);
    for (std::size_t i = 0; i < made.size(); ++i)
        entities[i] = made[i].get();
    buildBelow(plan.objects, read->first(), root, plan.waiting[index].root, entities,
               [&](int scope) { return PlanContext(plan, scope, &entities); });
}

}  // namespace

void buildScene(const std::shared_ptr<ScenePlan>& shared, World& world) {
    ScenePlan& plan = *shared;
    // Pass 1: the object tree and its components, leaving out what waits.
    std::vector<Entity*> entities(plan.objects.size(), nullptr);
    std::vector<std::vector<Component*>> components(plan.objects.size());
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjectPlan& o = plan.objects[i];
        Entity* parent = o.parent >= 0 ? entities[static_cast<std::size_t>(o.parent)] : nullptr;
        entities[i] = &makeObject(o, parent, world, components[i]);
        if (o.childrenLater) {
            waiting.push_back(i);
            i = o.subtreeEnd - 1;
        }
    }

    // Pass 2: the fields.
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        if (!entities[i]) continue;
        fillFields(plan.objects[i], components[i], world,
                   [&](int scope) { return PlanContext(plan, scope, &entities); });
    }

    // Children kept as text keep the whole plan until the last of them is read: what they name
    // is looked up in it, and found among the objects this build made.
    if (!plan.waiting.empty()) {
        auto made = std::make_shared<std::vector<Ref<Entity>>>(plan.objects.size());
        for (std::size_t i = 0; i < plan.objects.size(); ++i) {
            if (entities[i]) (*made)[i] = Ref<Entity>(entities[i]);
        }
        for (std::size_t i = 0; i < plan.objects.size(); ++i) {
            const int text = plan.objects[i].waitingText;
            if (text < 0 || !entities[i]) continue;
            world.deferChildren(*entities[i], [shared, made, text](Entity& self) {
                buildWaitingText(*shared, static_cast<std::size_t>(text), *made, self);
            });
        }
    }

    // What waits takes its part of the plan along; the rest goes with the plan.
    if (plan.later.empty()) {
        std::sort(plan.laterReferences.begin(), plan.laterReferences.end(),
                  [](const PlanReference& a, const PlanReference& b) { return a.from < b.from; });
        auto reference = plan.laterReferences.cbegin();
        for (std::size_t root : waiting)
            plan.later.push_back(takeSubtree(plan, root, reference));
        plan.laterReferences.clear();
    }
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        std::shared_ptr<const SubtreePlan> sub = plan.later[k];
        std::vector<Ref<Entity>> outside;
        outside.reserve(sub->outside.size());
        for (std::size_t index : sub->outside)
            outside.emplace_back(entities[index]);
        world.deferChildren(*entities[waiting[k]],
                            [sub, outside = std::move(outside)](Entity& self) {
                                buildSubtree(*sub, outside, self);
                            });
    }
}

}  // namespace cr
