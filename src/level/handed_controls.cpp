/*
 * Reads the left-handed setting once, when the scene begins, so a later change shows only at the
 * next start.
 */
#include "level/handed_controls.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/settings.h"

namespace game {

namespace {
const cr::ComponentDeclaration<HandedControls> kDeclaration("HandedControls", [](auto& d) {
    d.field("Stick", &HandedControls::Stick);
    d.field("JumpButton", &HandedControls::JumpButton);
    d.expect("Stick and JumpButton are set",
             [](const HandedControls& h) { return h.Stick && h.JumpButton; });
});
}  // namespace

void HandedControls::onBegin() {
    if (!readSettings(world().prefs()).leftHanded) return;
    // Each control is mirrored by itself, so one that is unset does not stop the other. A second
    // pass would put them back.
    for (const cr::Ref<cr::ScreenRect>& control : {Stick, JumpButton}) {
        if (cr::ScreenRect* rect = control.get()) rect->mirrorLeftToRight();
    }
}

}  // namespace game
