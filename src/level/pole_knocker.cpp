/*
 * Measures the animal's velocity from its change of position at each late frame, and on contact
 * with a fault zone uses the latest measurement to push the poles found under the zone's parent.
 */
#include "level/pole_knocker.h"

#include <glm/geometric.hpp>

#include "level/player_manager.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/loose_pole.h"
#include "platform/render/mesh_visual.h"

namespace game {

namespace {
const cr::ComponentDeclaration<PoleKnocker> kDeclaration("PoleKnocker", [](auto& d) {
    d.field("Clatter", &PoleKnocker::Clatter);
});

// The point of the pole's long axis nearest `to`, so the end the animal struck is pushed.
glm::vec3 nearestOnAxis(const cr::Entity& pole, const glm::vec3& to) {
    const glm::mat4 m = pole.worldMatrix();
    const glm::vec3 centre(m[3]);
    const glm::vec3 axis(m[0]);  // the box's x edge: its length
    const float half = 0.5f * glm::length(axis);
    // A pole scaled to nothing has no direction, and the division below would be by zero.
    if (!(half > 0.0f)) return centre;
    const glm::vec3 along = axis / (2.0f * half);
    // On a pole 3 long, an animal 2 along from the centre is clamped to 1.5, the pole's end.
    return centre + along * glm::clamp(glm::dot(to - centre, along), -half, half);
}
}  // namespace

void PoleKnocker::onBegin() {
    // Without this the first velocity would be measured from the world's origin.
    lastPosition_ = entity().position();
}

void PoleKnocker::onLateFrame() {
    const glm::vec3 now = entity().position();
    const auto dt = static_cast<float>(world().clock().frameTime());
    // While game time is frozen the last velocity is kept, which also avoids dividing by zero.
    if (dt > 0.0f) velocity_ = (now - lastPosition_) / dt;
    lastPosition_ = now;
}

void PoleKnocker::onContact(const cr::Contact& contact) {
    cr::Entity* zone = contact.zone.get();
    if (zone == nullptr || zone->tag() != PlayerManager::kFaultTag) return;
    cr::Entity* fence = zone->parent();
    // Poles already loose are not counted, so running into a flattened fence again makes no
    // clatter.
    if (fence == nullptr || knockDown(*fence) == 0) return;
    cr::playIfSet(Clatter);
}

int PoleKnocker::knockDown(cr::Entity& fence) {
    // The animal's own vertical speed is left out: at 8 m/s forward a pole gets 2.8 m/s along and
    // 0.6 m/s up.
    const glm::vec3 carried(velocity_.x * kCarry, kLift, velocity_.z * kCarry);
    int fell = 0;
    for (std::size_t i = 0; i < fence.childCount(); ++i) {
        cr::Entity* part = fence.child(i);
        auto* pole = part ? part->component<cr::LoosePole>() : nullptr;
        if (pole == nullptr || pole->isLoose()) continue;
        // Multiplying by the mass makes this a momentum, so kCarry and kLift mean the same speeds
        // for light and heavy poles.
        if (!pole->release(pole->mass * carried, nearestOnAxis(*part, entity().position())))
            continue;
        // It moves from now on: out of the static batch.
        if (auto* visual = part->component<cr::MeshVisual>()) visual->isStatic = false;
        ++fell;
    }
    return fell;
}

}  // namespace game
