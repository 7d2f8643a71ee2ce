/*
 * Declares the rectangle's placement fields with a rule for its anchors, and joins or leaves the
 * world's UiSystem as it is enabled or disabled.
 */
#include "platform/ui/screen_rect.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {
// NaN fails these comparisons, so it counts as out of range.
bool unitRange(glm::vec2 v) {
    return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

const ComponentDeclaration<ScreenRect> kDeclaration("ScreenRect", [](auto& d) {
    d.field("anchorMin", &ScreenRect::anchorMin);
    d.field("anchorMax", &ScreenRect::anchorMax);
    d.field("pivot", &ScreenRect::pivot);
    d.field("offset", &ScreenRect::offset);
    d.field("size", &ScreenRect::size);
    d.field("blocksPointer", &ScreenRect::blocksPointer);
    // Equal anchors pass. mirrorLeftToRight() keeps the order by swapping: x anchors 0.1 and 0.4
    // become 0.6 and 0.9.
    d.expect("anchors lie within 0 to 1, anchorMin not beyond anchorMax", [](const ScreenRect& r) {
        return unitRange(r.anchorMin) && unitRange(r.anchorMax) && r.anchorMin.x <= r.anchorMax.x &&
               r.anchorMin.y <= r.anchorMax.y;
    });
});
}  // namespace

void ScreenRect::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void ScreenRect::onDisabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

}  // namespace cr
