/*
 * Opens and closes the pause panel and requests the scenes that lead out of a level. The three
 * exits show the loading object before they request their scene, by name. No state is kept here
 * beyond the two scene references.
 */
#include "frontend/pause_menu_buttons.h"

#include "ads/quorvel_monetization.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace game {

namespace {
const cr::ComponentDeclaration<PauseMenuButtons> kDeclaration("PauseMenuButtons", [](auto& d) {
    d.field("PauseObj", &PauseMenuButtons::PauseObj);
    d.field("Loading", &PauseMenuButtons::Loading);
    d.operation("Pause", &PauseMenuButtons::Pause);
    d.operation("ResumePressed", &PauseMenuButtons::ResumePressed);
    d.operation("RestartPressed", &PauseMenuButtons::RestartPressed);
    d.operation("Next", &PauseMenuButtons::Next);
    d.operation("MainMenu", &PauseMenuButtons::MainMenu);
    d.expect("PauseObj and Loading are set",
             [](const PauseMenuButtons& p) { return p.PauseObj && p.Loading; });
});

// Lets the operations below skip a reference that yields no object, so an unset panel does not
// stop a scene request.
void activate(const cr::Ref<cr::Entity>& e, bool value) {
    if (cr::Entity* object = e.get()) object->setActive(value);
}
}  // namespace

void PauseMenuButtons::Pause() {
    activate(PauseObj, true);
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
}

void PauseMenuButtons::ResumePressed() {
    // Sets the normal rate outright; no earlier rate is remembered.
    world().clock().setTimeScale(1.0);
    activate(PauseObj, false);
}

void PauseMenuButtons::RestartPressed() {
    activate(Loading, true);
    activate(PauseObj, false);
    // Asks for the running scene by its own name, so this works in whichever scene the component
    // sits.
    world().requestLoad(world().activeSceneName());
}

void PauseMenuButtons::Next() {
    activate(Loading, true);
    world().requestLoad("LevelSelection");
}

void PauseMenuButtons::MainMenu() {
    activate(Loading, true);
    world().requestLoad("MainMenu");
}

}  // namespace game
