/*
 * Turns the stored count of unlocked levels into usable buttons and hands the chosen level to the
 * play scene through StaticVariables::levelId. onBegin reads the count and passes it to
 * EnableLevel, which opens the buttons from level 1 upward and has ShowBestRound fill in each one
 * it opens. A click then sets levelId and requests the play scene. Levels count from 1 here, the
 * lists from 0.
 */
#include "frontend/level_selection.h"

#include "level/main_script.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/best_rounds.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<levelSelection> kDeclaration("levelSelection", [](auto& d) {
    d.field("LevelButtons", &levelSelection::LevelButtons);
    d.field("LoadingScreen", &levelSelection::LoadingScreen);
    d.field("BestTimeTexts", &levelSelection::BestTimeTexts);
    d.field("Rosettes", &levelSelection::Rosettes);
    d.operation("LevelButtonClickListner", &levelSelection::LevelButtonClickListner);
    d.operation("LevelLoad", &levelSelection::LevelLoad);
    d.expect("LevelButtons holds 10 buttons, each with a lock mark as its second child",
             [](const levelSelection& s) {
                 if (s.LevelButtons.size() != 10) return false;
                 for (const auto& b : s.LevelButtons) {
                     // The empty reference is tested first because the child count is read through
                     // it. Two children are needed since EnableLevel hides child(1), the lock
                     // mark.
                     if (!b || b->entity().childCount() < 2) return false;
                 }
                 return true;
             });
    d.expect("LoadingScreen is set",
             [](const levelSelection& s) { return !s.LoadingScreen.empty(); });
});
}  // namespace

void levelSelection::onBegin() {
    cr::Preferences& prefs = world().prefs();
    // A first start has no stored count, so level 1 is written as unlocked before the value is
    // read.
    if (!prefs.has(StaticVariables::LevelsPrefs)) prefs.set(StaticVariables::LevelsPrefs, 1);
    const int unlocked = prefs.get(StaticVariables::LevelsPrefs);
    StaticVariables::levelId = unlocked;
    EnableLevel(unlocked);
}

void levelSelection::EnableLevel(int num) {
    if (num < 1) return;
    // A count of 3 opens elements 0, 1 and 2; one above the number of buttons stops at the last.
    // Buttons past the count are not touched and keep the state the scene gave them.
    for (int i = 0; i < num && static_cast<std::size_t>(i) < LevelButtons.size(); ++i) {
        cr::PushButton* button = LevelButtons[static_cast<std::size_t>(i)].get();
        if (!button) continue;
        button->setInteractable(true);
        if (cr::Entity* lockMark = button->entity().child(1)) lockMark->setActive(false);
        ShowBestRound(i + 1);
    }
}

// Only on an unlocked level that has a won round: a locked level looks as it always did.
void levelSelection::ShowBestRound(int level) {
    const std::optional<BestRound> best =
        storedBest(world().prefs(), level, StaticVariables::PlayerID);
    if (!best) return;
    // The stored time is in whole milliseconds, the formatter gets seconds: 83500 becomes 83.5.
    if (cr::Label* text = entryAt(BestTimeTexts, level - 1, world(), "BestTimeTexts"))
        text->setText(MainScript::ToHourseMinutesSeconds(best->millisecondsLeft / 1000.0f));
    if (cr::Entity* rosette = entryAt(Rosettes, level - 1, world(), "Rosettes"))
        rosette->setActive(true);
}

void levelSelection::LevelButtonClickListner(int number) {
    StaticVariables::levelId = number;
    world().requestLoad(kPlaySceneIndex);
    // The load applies after this frame, so the loading screen shows until the play scene is in.
    if (cr::Entity* loading = LoadingScreen.get()) loading->setActive(true);
}

// Takes a scene index, not a level, and leaves levelId unchanged.
void levelSelection::LevelLoad(int levelNumber) {
    world().requestLoad(levelNumber);
    if (cr::Entity* loading = LoadingScreen.get()) loading->setActive(true);
}

}  // namespace game
