/*
 * Declares the sprite and colour as fields, leaving overrideSprite undeclared, and joins or leaves
 * the world's UiSystem, if it has one, as the picture is enabled or disabled.
 */
#include "platform/ui/picture.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {
const ComponentDeclaration<Picture> kDeclaration("Picture", [](auto& d) {
    d.field("sprite", &Picture::sprite);
    d.field("color", &Picture::color);
});
}  // namespace

void Picture::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void Picture::onDisabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
