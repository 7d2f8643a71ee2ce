/*
 * Places the camera behind its target late in each frame. The smoothing keeps no state of its own:
 * heading and height are read back from the camera, moved part of the way towards the pivot's
 * values, and written back through its position and aim.
 */
#include "rider/smooth_follow.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace game {

namespace {
const cr::ComponentDeclaration<SmoothFollowCS> kDeclaration("SmoothFollowCS", [](auto& d) {
    d.field("distance", &SmoothFollowCS::distance);
    d.field("height", &SmoothFollowCS::height);
    d.field("heightDamping", &SmoothFollowCS::heightDamping);
    d.field("rotationDamping", &SmoothFollowCS::rotationDamping);
    d.field("target", &SmoothFollowCS::target);
});

float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}
}  // namespace

// From 350 to 10 the raw gap of -340 wraps to 20, so t = 0.5 gives 360. A gap of 270 becomes -90,
// the shorter way.
float SmoothFollowCS::lerpAngle(float current, float wanted, float t) {
    float delta = wanted - current;
    delta = std::clamp(delta - std::floor(delta / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return current + delta * clamp01(t);
}

// A tagged pivot replaces the target set through the declared field; if none is found, that target
// stays.
void SmoothFollowCS::onBegin() {
    // The pivot on the chosen animal; objects inactive now are not found.
    if (cr::Entity* pivot = world().findByTag("Pivot")) target = pivot;
}

void SmoothFollowCS::onLateFrame() {
    cr::Entity* pivot = target.get();
    if (!pivot) return;
    const float dt = static_cast<float>(world().clock().frameTime());
    cr::Entity& camera = entity();

    const float wantedRotationAngle = pivot->heading();
    const float wantedHeight = pivot->position().y + height;
    float currentRotationAngle = camera.heading();
    float currentHeight = camera.position().y;

    currentRotationAngle =
        lerpAngle(currentRotationAngle, wantedRotationAngle, rotationDamping * dt);
    // The clamp stops a long frame from overshooting: damping 2 over 0.6 s gives 1.2, cut to 1,
    // which lands exactly on the wanted height.
    currentHeight = currentHeight + (wantedHeight - currentHeight) * clamp01(heightDamping * dt);

    const glm::quat currentRotation = glm::angleAxis(glm::radians(currentRotationAngle), cr::kUp);

    glm::vec3 position = pivot->position();
    position -= currentRotation * cr::kForward * distance;
    // The offset behind the pivot sets only x and z; the smoothed height replaces y. The aim comes
    // last because it depends on the final position.
    position.y = currentHeight;
    camera.setPosition(position);
    camera.lookAt(pivot->position(), cr::kUp);
}

}  // namespace game
