/*
 * Turns a binding written in JSON into a component reference, a registered operation and an
 * integer argument, and later makes the call. Names are resolved once, while reading, so a press
 * needs no lookup by name. Reading works in two modes: without an output it only checks the
 * binding, and with one it also finds the component.
 */
#include "platform/scene/operation_binding.h"

#include "platform/core/entity.h"

namespace cr {

bool OperationBinding::invoke() const {
    if (!operation_) return false;
    Component* c = target_.get();
    // The component can go away after the binding was read, so the reference is resolved anew on
    // every call.
    if (!c || c->isDestroyPending()) return false;
    operation_->call(*c, argument_);
    return true;
}

namespace {

// Ends the unknown operation message, for example: it declares "Open", "Close".
std::string operationNames(const ComponentType& type) {
    if (type.operations.empty()) return "it declares none";
    std::string out = "it declares";
    for (std::size_t i = 0; i < type.operations.size(); ++i)
        out += (i == 0 ? " \"" : ", \"") + type.operations[i].name + "\"";
    return out;
}

// The returned pointer leads into `v` and is valid only while `v` lives unchanged. Null means
// `error` was set.
const std::string* stringMember(const nlohmann::json& v, const char* key, std::string& error) {
    auto it = v.find(key);
    if (it == v.end() || !it->is_string()) {
        error = std::string("a binding needs \"") + key + "\" as a string";
        return nullptr;
    }
    return it->get_ptr<const std::string*>();
}

}  // namespace

bool FieldCodec<OperationBinding>::read(const nlohmann::json& v, FieldContext& ctx,
                                        OperationBinding* out, std::string& error) {
    if (v.is_null()) {
        if (out) *out = OperationBinding{};
        return true;
    }
    if (!v.is_object()) {
        error = "expected a binding {\"target\", \"component\", \"operation\"} or null";
        return false;
    }
    for (const auto& [key, value] : v.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument") {
            error = "unknown binding key \"" + key + "\"";
            return false;
        }
    }
    // Each lookup runs only if the one before succeeded, so `error` names the first bad member and
    // a null `operation` stands for a failure of any of the three.
    const std::string* target = stringMember(v, "target", error);
    const std::string* component = target ? stringMember(v, "component", error) : nullptr;
    const std::string* operation = component ? stringMember(v, "operation", error) : nullptr;
    if (!operation) return false;

    Entity* entity = nullptr;
    if (!ctx.entity(*target, &entity, error)) return false;
    const ComponentType* type = ComponentRegistry::global().byName(*component);
    if (!type) {
        error = "unknown component type \"" + *component + "\"";
        return false;
    }
    const OperationDecl* op = type->operation(*operation);
    if (!op) {
        error =
            type->name + " has no operation \"" + *operation + "\" (" + operationNames(*type) + ")";
        return false;
    }
    int argument = 0;
    auto arg = v.find("argument");
    // The argument must match the declaration both ways: missing is an error when the operation
    // takes an integer, and present is an error when it does not.
    if (op->takesInteger) {
        if (arg == v.end()) {
            error = type->name + "." + op->name + " takes an integer \"argument\"";
            return false;
        }
        std::string inner;
        if (!FieldCodec<int>::read(*arg, ctx, &argument, inner)) {
            error = "\"argument\": " + inner;
            return false;
        }
    } else if (arg != v.end()) {
        error = type->name + "." + op->name + " takes no argument";
        return false;
    }

    // In a check without output there is no component to point to, so the context is asked whether
    // the target has one of this type.
    if (!out) return ctx.hasComponent(*target, type->type, error);
    Component* found = nullptr;
    if (entity) {
        // Takes the first component whose type is this same registry entry, so with two of one
        // type the earlier in the list is bound.
        for (const auto& c : entity->components()) {
            if (c->type() == type) {
                found = c.get();
                break;
            }
        }
    }
    *out = OperationBinding(Ref<Component>(found), op, argument);
    return true;
}

}  // namespace cr
