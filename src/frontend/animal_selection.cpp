/*
 * Steps between two animals through the shared StaticVariables::PlayerID, which counts from 1. The
 * button operations change only that number; onFrame reads it afresh and derives the visible
 * button, the name label and the camera's goal from it, so a press needs no further notification.
 * onBegin looks up the camera that onFrame moves and picks a random sky. LevelLoad requests the
 * next scene and leaves PlayerID as chosen.
 */
#include "frontend/animal_selection.h"

#include <algorithm>

#include "ads/quorvel_monetization.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<AnimalSelection> kDeclaration("AnimalSelection", [](auto& d) {
    d.field("Forward", &AnimalSelection::Forward);
    d.field("Backward", &AnimalSelection::Backward);
    d.field("LoadingScreen", &AnimalSelection::LoadingScreen);
    d.field("PositionGameObjects", &AnimalSelection::PositionGameObjects);
    d.field("SkyboxMaterials", &AnimalSelection::SkyboxMaterials);
    d.field("NameLabels", &AnimalSelection::NameLabels);
    d.operation("ForwardPressed", &AnimalSelection::ForwardPressed);
    d.operation("BackwardPressed", &AnimalSelection::BackwardPressed);
    d.operation("LevelLoad", &AnimalSelection::LevelLoad);
    d.expect("PositionGameObjects holds a viewpoint for each of the 2 animals",
             [](const AnimalSelection& a) { return a.PositionGameObjects.size() == 2; });
    d.expect("SkyboxMaterials holds at least 1 sky",
             [](const AnimalSelection& a) { return !a.SkyboxMaterials.empty(); });
    d.expect("Forward, Backward and LoadingScreen are set",
             [](const AnimalSelection& a) { return a.Forward && a.Backward && a.LoadingScreen; });
});
}  // namespace

void AnimalSelection::onBegin() {
    world().clock().setTimeScale(1.0);
    _mainCamera = world().findFirst<cr::ViewCamera>();
    if (!SkyboxMaterials.empty()) {
        // r is used as an index just as it is drawn, so the upper bound must be exclusive: 3 skies
        // give 0, 1 or 2. With an empty list the scene keeps the sky it has.
        const int r = world().random().range(0, static_cast<int>(SkyboxMaterials.size()));
        world().skyMaterial() = SkyboxMaterials[static_cast<std::size_t>(r)].name;
    }
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
}

void AnimalSelection::onFrame() {
    // 1. Only the button that leads to the other animal is shown.
    cr::Entity* forward = Forward.get();
    cr::Entity* backward = Backward.get();
    if (StaticVariables::PlayerID == 2) {
        if (backward) backward->setActive(true);
        if (forward) forward->setActive(false);
    } else if (StaticVariables::PlayerID == 1) {
        if (backward) backward->setActive(false);
        if (forward) forward->setActive(true);
    }

    // The chosen animal's name, and no other.
    for (std::size_t i = 0; i < NameLabels.size(); ++i) {
        if (cr::Entity* name = NameLabels[i].get())
            name->setActive(static_cast<int>(i) + 1 == StaticVariables::PlayerID);
    }

    // 2. The camera glides the fraction t of its remaining way to the viewpoint.
    cr::ViewCamera* camera = _mainCamera.get();
    cr::Entity* viewpoint =
        entryAt(PositionGameObjects, StaticVariables::PlayerID - 1, world(), "PositionGameObjects");
    if (!camera || !viewpoint) return;
    // The frame time in seconds serves as the fraction, so the glide slows as it nears the
    // viewpoint: at 0.02 s a camera 10 units away moves 0.2, then 0.196 of the remaining 9.8. The
    // upper limit of 1 makes a frame longer than a second land on the viewpoint instead of beyond
    // it.
    const float t = std::clamp(static_cast<float>(world().clock().frameTime()), 0.0f, 1.0f);
    const glm::vec3 from = camera->entity().localPosition();
    const glm::vec3 to = viewpoint->position();
    camera->entity().setLocalPosition(from + (to - from) * t);
}

void AnimalSelection::ForwardPressed() {
    // No limit is applied here: onFrame hides the forward button at animal 2 and the backward
    // button at animal 1.
    StaticVariables::PlayerID += 1;
}
void AnimalSelection::BackwardPressed() {
    StaticVariables::PlayerID -= 1;
}

void AnimalSelection::LevelLoad(int levelNumber) {
    if (cr::Entity* loading = LoadingScreen.get()) loading->setActive(true);
    world().requestLoad(levelNumber);
}

}  // namespace game
