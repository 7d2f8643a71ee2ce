/*
 * Declares the panel's colour and corner radius with a rule against negative radii, and joins or
 * leaves the world's UiSystem, if there is one, as the panel is enabled or disabled.
 */
#include "platform/ui/panel.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {
const ComponentDeclaration<Panel> kDeclaration("Panel", [](auto& d) {
    d.field("color", &Panel::color);
    d.field("cornerRadius", &Panel::cornerRadius);
    d.expect("cornerRadius is not negative", [](const Panel& p) { return p.cornerRadius >= 0.0f; });
});
}  // namespace

void Panel::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void Panel::onDisabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
