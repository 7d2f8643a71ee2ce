/*
 * Declares the button's fields, traces changes of its interactable flag, and joins or leaves the
 * world's UiSystem as it is enabled or disabled.
 */
#include "platform/ui/push_button.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

struct PushButtonAccess {
    static constexpr bool PushButton::*interactable = &PushButton::interactable_;
};

namespace {
const ComponentDeclaration<PushButton> kDeclaration("PushButton", [](auto& d) {
    d.field("interactable", PushButtonAccess::interactable);
    d.field("onClick", &PushButton::onClick);
    d.field("escapeKey", &PushButton::escapeKey);
    d.field("color", &PushButton::color);
});
}  // namespace

void PushButton::setInteractable(bool value) {
    // Setting the value it already has ends here, so a trace event marks a real change.
    if (value == interactable_) return;
    interactable_ = value;
    Trace& trace = world().trace();
    if (trace.enabled())
        trace.write("interactable", {{"object", entity().path()}, {"value", value}});
}

void PushButton::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void PushButton::onDisabled() {
    // Dropping the count means a button disabled while a pointer holds it does not still read as
    // pressed when it is enabled again.
    pressCount_ = 0;
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
