/*
 * Runs a level's countdown and the panels around it. Each frame one answer from halted() decides
 * both whether the in-play buttons show and whether time comes off TargetTime; the clock text is
 * then rebuilt, and a spent allowance is reported to the GameManager once. ShowObjFail and
 * WaitForSuccess open a result panel and freeze game time, which onBegin sets running again.
 */
#include "level/main_script.h"

#include <climits>
#include <cmath>

#include "level/game_manager.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "rider/camera_rotation.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<MainScript> kDeclaration("MainScript", [](auto& d) {
    d.field("PauseScreen", &MainScript::PauseScreen);
    d.field("Buttons", &MainScript::Buttons);
    d.field("ObjFail", &MainScript::ObjFail);
    d.field("ObjSuccess", &MainScript::ObjSuccess);
    d.field("Objective", &MainScript::Objective);
    d.field("TargetTime", &MainScript::TargetTime);
    d.field("TimeText", &MainScript::TimeText);
    d.operation("ShowObjFail", &MainScript::ShowObjFail);
    d.operation("WaitForSuccess", &MainScript::WaitForSuccess);
    d.expect("the five panels and the clock text are set", [](const MainScript& m) {
        return m.PauseScreen && m.Buttons && m.ObjFail && m.ObjSuccess && m.Objective && m.TimeText;
    });
});

// Truncation toward zero that stays defined for values beyond the integer range.
int truncated(float value) {
    // The negated comparison also catches NaN, which becomes 0. Both bounds are powers of two that
    // a float holds exactly, which INT32_MAX is not.
    if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
    if (!(value < 2147483648.0f)) return INT32_MAX;
    return static_cast<int>(value);
}

bool shown(const cr::Ref<cr::Entity>& panel) {
    const cr::Entity* e = panel.get();
    return e && e->activeInHierarchy();
}
}  // namespace

void MainScript::onBegin() {
    // 1. Open the objective briefing (its type-writer wakes with it).
    if (cr::Entity* objective = Objective.get()) objective->setActive(true);
    // 2-3. Per-level flags, and game time running.
    StaticVariables::reset();
    world().clock().setTimeScale(1.0);
    // 4-5. The main camera and its orbit component.
    cr::Entity* cameraObject = world().mainCamera().get();
    _camera = cameraObject ? cameraObject->component<cr::ViewCamera>()
                           : world().findFirst<cr::ViewCamera>();
    // With no camera, or none carrying a CameraRotation, this stays empty and halted() goes by the
    // panels alone.
    m_CameraRotation = _camera ? _camera->entity().component<CameraRotation>() : nullptr;
}

// The orbit counts as a halt because PlayerManager enables it as soon as the ride ends, five
// seconds before it asks the manager for the outcome, so the countdown stops with the ride and not
// with the result panel. Unset panels count as closed.
bool MainScript::halted() const {
    const CameraRotation* orbit = m_CameraRotation.get();
    return shown(PauseScreen) || shown(ObjFail) || shown(ObjSuccess) || shown(Objective) ||
           (orbit && orbit->enabled());
}

void MainScript::onFrame() {
    // 1-2. The in-play buttons only while the animal is ridden.
    const bool isHalted = halted();
    if (cr::Entity* buttons = Buttons.get()) buttons->setActive(!isHalted);

    // 3. Count down in game time; not clamped here.
    if (!isHalted) TargetTime -= static_cast<float>(world().clock().frameTime());

    // 4. The clock text, every frame.
    Timer = ToHourseMinutesSeconds(TargetTime);
    if (cr::Label* text = TimeText.get()) text->setText(Timer);

    // 5. Time-out, once.
    if (!(TargetTime > 0.0f) && !levelended) {
        // Set before the manager is called and not cleared in this class, so the time-out cannot
        // be reported again while TargetTime stays at zero.
        levelended = true;
        TargetTime = 0.0f;
        if (GameManager* manager = GameManager::Instance(world())) {
            manager->LevelFailProgress_Updator();
            manager->LeveLFailCheck();
        }
    }
}

void MainScript::ShowObjFail() {
    if (cr::Entity* panel = ObjFail.get()) panel->setActive(true);
    world().clock().setTimeScale(0.0);
}

void MainScript::WaitForSuccess() {
    world().clock().setTimeScale(0.0);
    if (cr::Entity* panel = ObjSuccess.get()) panel->setActive(true);
}

std::string MainScript::ToHourseMinutesSeconds(float seconds) {
    // 125.7 gives 125 / 60 = 2 minutes and a remainder of 5.7 cut to 5, so "02:05"; 3700 gives
    // "61:40".
    const int minutes = truncated(seconds) / 60;
    const int secs = truncated(std::fmod(seconds, 60.0f));
    return ToDualDigit(minutes) + ":" + ToDualDigit(secs);
}

std::string MainScript::ToDualDigit(int value) {
    if (value > 9) return std::to_string(value);
    return "0" + std::to_string(value);
}

}  // namespace game
