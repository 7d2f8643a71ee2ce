#include "platform/scene/scene_plan.h"

#include <algorithm>

#include "platform/core/asset_ref.h"
#include "platform/core/world.h"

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
        error = "\"" + std::string(ref) + "\" names no object of this file";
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
            error = "\"" + std::string(ref) + "\" names no object of " +
                    (index < 0 ? std::string("this file")
                               : "the instance \"@" + walked + "\" (" + s.file + ")") +
                    " (no id \"" + std::string(id) + "\")";
            return -1;
        }
        index = it->second;
        walked += (walked.empty() ? "" : "/") + std::string(id);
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

void buildScene(const ScenePlan& plan, World& world) {
    // Pass 1: the object tree and its components.
    std::vector<Entity*> entities(plan.objects.size(), nullptr);
    std::vector<std::vector<Component*>> components(plan.objects.size());
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjectPlan& o = plan.objects[i];
        Entity* parent = o.parent >= 0 ? entities[static_cast<std::size_t>(o.parent)] : nullptr;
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
            auto made = c.type->make();
            if (!c.enabled) made->setEnabled(false);
            components[i].push_back(&e.addComponent(std::move(made), c.type));
        }
        entities[i] = &e;
    }
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        if (!plan.objects[i].active) entities[i]->setActive(false);
    }

    // Pass 2: the fields. The plan was checked, so a failure here is a bug in a field codec
    // (validation and applying disagree); it is logged rather than left silent.
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjectPlan& o = plan.objects[i];
        for (std::size_t j = 0; j < o.components.size(); ++j) {
            const ComponentPlan& c = o.components[j];
            for (const FieldSet& set : c.fieldSets) {
                PlanContext ctx(plan, set.scope, &entities);
                for (const auto& [key, value] : set.fields->items()) {
                    const FieldDecl* decl = c.type->field(key);
                    std::string error;
                    if (decl && decl->read(components[i][j], value, ctx, error)) continue;
                    world.log("error: " + o.path + ": " + c.type->name + "." + key +
                              " could not be applied: " + error);
                }
            }
        }
    }
}

}  // namespace cr
