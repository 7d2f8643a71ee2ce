#include "platform/scene/scene_plan.h"

#include "platform/core/asset_ref.h"
#include "platform/core/world.h"

namespace cr {

int PlanContext::resolve(const std::string& ref, std::string& error) const {
    if (ref.size() < 2 || ref[0] != '@') {
        error = "a reference is \"@id\" or \"@/Root/Child\", not \"" + ref + "\"";
        return -1;
    }
    if (ref[1] == '/') {
        const std::string_view path = std::string_view(ref).substr(2);
        auto it = plan_.paths.find(path);
        if (it == plan_.paths.end()) {
            error = "\"" + ref + "\" names no object of this file";
            return -1;
        }
        if (it->second.size() > 1) {
            error = "\"" + ref + "\" is ambiguous: " + std::to_string(it->second.size()) +
                    " objects have that path (give the one you mean an \"id\")";
            return -1;
        }
        return it->second.front();
    }
    auto it = plan_.ids.find(std::string_view(ref).substr(1));
    if (it == plan_.ids.end()) {
        error = "\"" + ref + "\" names no object of this file (no such id)";
        return -1;
    }
    return it->second;
}

bool PlanContext::entity(const std::string& ref, Entity** out, std::string& error) {
    const int index = resolve(ref, error);
    if (index < 0) return false;
    if (out) *out = entities_ ? (*entities_)[static_cast<std::size_t>(index)] : nullptr;
    return true;
}

bool PlanContext::hasComponent(const std::string& ref, std::type_index type, std::string& error) {
    const int index = resolve(ref, error);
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
    PlanContext ctx(plan, &entities);
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const ObjectPlan& o = plan.objects[i];
        for (std::size_t j = 0; j < o.components.size(); ++j) {
            const ComponentPlan& c = o.components[j];
            if (!c.fields) continue;
            for (const auto& [key, value] : c.fields->items()) {
                const FieldDecl* decl = c.type->field(key);
                std::string error;
                if (decl && decl->read(components[i][j], value, ctx, error)) continue;
                world.log("error: " + o.path + ": " + c.type->name + "." + key +
                          " could not be applied: " + error);
            }
        }
    }
}

}  // namespace cr
