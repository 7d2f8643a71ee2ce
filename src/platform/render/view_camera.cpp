/*
 * Declares the camera's fields with their valid ranges and keeps the world's main camera slot up
 * to date as cameras are enabled and disabled.
 */
#include "platform/render/view_camera.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace cr {

namespace {
const ComponentDeclaration<ViewCamera> kDeclaration("ViewCamera", [](auto& d) {
    d.field("fieldOfView", &ViewCamera::fieldOfView);
    d.field("nearClip", &ViewCamera::nearClip);
    d.field("farClip", &ViewCamera::farClip);
    d.field("main", &ViewCamera::main);
    d.expect("fieldOfView is between 1 and 179 degrees",
             [](const ViewCamera& c) { return c.fieldOfView >= 1.0f && c.fieldOfView <= 179.0f; });
    d.expect("0 < nearClip < farClip",
             [](const ViewCamera& c) { return c.nearClip > 0.0f && c.farClip > c.nearClip; });
});
}  // namespace

void ViewCamera::onEnabled() {
    // Overwrites whatever the slot held, so the main camera enabled last wins.
    if (main) world().mainCamera() = Ref<Entity>(&entity());
}

void ViewCamera::onDisabled() {
    Ref<Entity>& slot = world().mainCamera();
    // A camera that has already been replaced must not clear its successor's slot.
    if (slot.get() != &entity()) return;
    slot.reset();
    // Another live main camera takes over (a cut-scene camera switched off hands back).
    for (Entity* e : world().entities()) {
        // The first match in the world's entity order wins; if there is none, the slot stays empty
        // after the reset above.
        if (e == &entity() || !e->activeInHierarchy() || e->isDestroyPending()) continue;
        const ViewCamera* other = e->component<ViewCamera>();
        if (other && other->main && other->isLive()) {
            slot = Ref<Entity>(e);
            return;
        }
    }
}

}  // namespace cr
