/*
 * Registers Canvas with its scale mode choices and keeps each canvas joined to the world's
 * UiSystem while enabled; in a world without one, both hooks do nothing.
 */
#include "platform/ui/canvas.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {
const ComponentDeclaration<Canvas> kDeclaration("Canvas", [](auto& d) {
    d.choice("scaleMode", &Canvas::scaleMode, {"Fit", "Height"});
});
}  // namespace

void Canvas::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void Canvas::onDisabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
