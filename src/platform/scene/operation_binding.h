#pragma once
// A button's action as scene data: which component of which object to call, which of its
// declared operations, and the fixed integer argument when the operation takes one.
//
//   "onPress": {"target": "@gate", "component": "Gate", "operation": "Open"}
//   "onPress": {"target": "@/Arena/Board", "component": "Board", "operation": "Show", "argument":
//   3}
//
// The loader checks all of it before the scene is entered and resolves it to a component
// reference and the registry's operation; pressing the button calls `invoke`.
#include <string>

#include "platform/core/component_type.h"
#include "platform/core/field_codec.h"
#include "platform/core/ref.h"

namespace cr {

class OperationBinding {
  public:
    OperationBinding() = default;
    OperationBinding(Ref<Component> target, const OperationDecl* operation, int argument)
        : target_(target), operation_(operation), argument_(argument) {}

    // Calls the operation. Does nothing and returns false when the binding is empty or its
    // component is gone (removed, or being removed).
    bool invoke() const;

    bool empty() const { return operation_ == nullptr; }
    Ref<Component> target() const { return target_; }
    const OperationDecl* operation() const { return operation_; }
    int argument() const { return argument_; }

  private:
    Ref<Component> target_;
    const OperationDecl* operation_ = nullptr;  // owned by the component registry
    int argument_ = 0;
};

template <>
struct FieldCodec<OperationBinding> {
    static std::string typeName() { return "operation binding"; }
    // null is an empty binding.
    static bool read(const nlohmann::json& v, FieldContext& ctx, OperationBinding* out,
                     std::string& error);
};

}  // namespace cr
