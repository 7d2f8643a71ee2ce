#pragma once
// Component declarations: each component type is declared once, beside its class, with its type
// name, the fields a scene file may fill, the operations a button may call and what its content
// must hold. The declaration registers itself when the program starts:
//
//   // in spinner.cpp
//   namespace {
//   const cr::ComponentDeclaration<Spinner> kDeclaration("Spinner", [](auto& d) {
//       d.field("speed", &Spinner::speed);            // a scene may set "speed": 45
//       d.field("target", &Spinner::target);          // "@pole3": a reference to another object
//       d.operation("Reverse", &Spinner::Reverse);    // a button may call it
//       d.operation("SetGear", &Spinner::SetGear);    // ... with its fixed integer argument
//       d.expect("speed is positive", [](const Spinner& s) { return s.speed > 0; });
//   });
//   }
#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/field_codec.h"

namespace cr {

class Component;

namespace detail {
// Field values that can be compared between two worlds: not references (they name objects of
// one world), and only where == is defined (a vector's == needs its element's).
template <class F>
constexpr bool comparableAcrossWorlds = std::equality_comparable<F>;
template <class T>
constexpr bool comparableAcrossWorlds<Ref<T>> = false;
template <class T>
constexpr bool comparableAcrossWorlds<std::vector<T>> = comparableAcrossWorlds<T>;
}  // namespace detail

struct FieldDecl {
    std::string name;
    std::string typeName;  // for messages: "integer", "array of object reference", ...
    // Reads `value` into the field of `target`; with `target` null only validates.
    std::function<bool(Component* target, const nlohmann::json& value, FieldContext& ctx,
                       std::string& error)>
        read;
    // Whether two components of the declaring type hold equal values in this field. Null for
    // fields whose value names something of one world (object and component references) or
    // has no equality: those cannot be compared across worlds.
    std::function<bool(const Component& a, const Component& b)> same;
};

struct OperationDecl {
    std::string name;
    bool takesInteger = false;
    std::function<void(Component&, int)> call;
};

struct ExpectationDecl {
    std::string what;
    std::function<bool(const Component&)> holds;
};

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldDecl> fields;
    std::vector<OperationDecl> operations;
    std::vector<ExpectationDecl> expectations;

    const FieldDecl* field(std::string_view n) const;
    const OperationDecl* operation(std::string_view n) const;
    // The text of every expectation that `component` (of this type) does not meet, in order.
    std::vector<std::string> failedExpectations(const Component& component) const;
};

class ComponentRegistry {
  public:
    static ComponentRegistry& global();
    // Registers a type; a second type with the same name is refused (logged to stderr).
    void add(std::unique_ptr<ComponentType> type);
    const ComponentType* byName(std::string_view name) const;
    const ComponentType* byType(std::type_index type) const;
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

  private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

template <class C>
class ComponentDeclarer {
  public:
    explicit ComponentDeclarer(ComponentType& type) : type_(type) {}

    template <class F>
    ComponentDeclarer& field(std::string name, F C::*member) {
        FieldDecl d;
        d.name = std::move(name);
        d.typeName = FieldCodec<F>::typeName();
        d.read = [member](Component* target, const nlohmann::json& value, FieldContext& ctx,
                          std::string& error) {
            F* out = target ? &(static_cast<C*>(target)->*member) : nullptr;
            return FieldCodec<F>::read(value, ctx, out, error);
        };
        if constexpr (detail::comparableAcrossWorlds<F>) {
            d.same = [member](const Component& a, const Component& b) {
                return static_cast<const C&>(a).*member == static_cast<const C&>(b).*member;
            };
        }
        type_.fields.push_back(std::move(d));
        return *this;
    }

    // An integer field that a scene fills with one of `names` (stored as its index).
    template <class E>
    ComponentDeclarer& choice(std::string name, E C::*member, std::vector<std::string> names) {
        FieldDecl d;
        d.name = std::move(name);
        d.typeName = "one of";
        for (const auto& n : names)
            d.typeName += " \"" + n + "\"";
        d.read = [member, names](Component* target, const nlohmann::json& value, FieldContext&,
                                 std::string& error) {
            if (!value.is_string()) {
                error = "expected a string naming one of the choices";
                return false;
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (value.get<std::string>() == names[i]) {
                    if (target) static_cast<C*>(target)->*member = static_cast<E>(i);
                    return true;
                }
            }
            error = "\"" + value.get<std::string>() + "\" is not one of the choices";
            return false;
        };
        d.same = [member](const Component& a, const Component& b) {
            return static_cast<const C&>(a).*member == static_cast<const C&>(b).*member;
        };
        type_.fields.push_back(std::move(d));
        return *this;
    }

    ComponentDeclarer& operation(std::string name, void (C::*fn)()) {
        type_.operations.push_back(
            {std::move(name), false, [fn](Component& c, int) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    ComponentDeclarer& operation(std::string name, void (C::*fn)(int)) {
        type_.operations.push_back({std::move(name), true, [fn](Component& c, int arg) {
                                        (static_cast<C&>(c).*fn)(arg);
                                    }});
        return *this;
    }

    ComponentDeclarer& expect(std::string what, std::function<bool(const C&)> holds) {
        type_.expectations.push_back({std::move(what), [holds](const Component& c) {
                                          return holds(static_cast<const C&>(c));
                                      }});
        return *this;
    }

  private:
    ComponentType& type_;
};

template <class C>
class ComponentDeclaration {
  public:
    template <class Body>
    ComponentDeclaration(std::string name, Body body) {
        auto type = std::make_unique<ComponentType>();
        type->name = std::move(name);
        type->type = std::type_index(typeid(C));
        type->make = [] { return std::make_unique<C>(); };
        ComponentDeclarer<C> declarer(*type);
        body(declarer);
        ComponentRegistry::global().add(std::move(type));
    }
};

}  // namespace cr
