/*
 * Stores the declared component types and finds them, their fields and their operations by linear
 * search, giving nullptr when nothing matches. The registry owns each type through a unique_ptr,
 * so pointers handed out stay valid when the vector grows.
 */
#include "platform/core/component_type.h"

#include <cstdio>

namespace cr {

const FieldDecl* ComponentType::field(std::string_view n) const {
    for (const auto& f : fields) {
        if (f.name == n) return &f;
    }
    return nullptr;
}

const OperationDecl* ComponentType::operation(std::string_view n) const {
    for (const auto& o : operations) {
        if (o.name == n) return &o;
    }
    return nullptr;
}

std::vector<std::string> ComponentType::failedExpectations(const Component& component) const {
    std::vector<std::string> failed;
    for (const ExpectationDecl& e : expectations) {
        // An expectation without a function counts as met; calling an empty std::function would
        // throw.
        if (e.holds && !e.holds(component)) failed.push_back(e.what);
    }
    return failed;
}

ComponentRegistry& ComponentRegistry::global() {
    // Built on first use, so declarations running during static initialisation in other source
    // files find it ready.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::add(std::unique_ptr<ComponentType> type) {
    // The first declaration stays; the refused one is freed on return.
    if (byName(type->name)) {
        std::fprintf(stderr, "error: component type \"%s\" is declared twice\n",
                     type->name.c_str());
        return;
    }
    types_.push_back(std::move(type));
}

const ComponentType* ComponentRegistry::byName(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) return t.get();
    }
    return nullptr;
}

const ComponentType* ComponentRegistry::byType(std::type_index type) const {
    for (const auto& t : types_) {
        if (t->type == type) return t.get();
    }
    return nullptr;
}

namespace detail {
const std::string& declaredTypeName(std::type_index type) {
    // Static because the function returns a reference.
    static const std::string unknown = "(undeclared)";
    const ComponentType* t = ComponentRegistry::global().byType(type);
    return t ? t->name : unknown;
}
const ComponentType* declaredType(std::type_index type) {
    return ComponentRegistry::global().byType(type);
}
}  // namespace detail

}  // namespace cr
