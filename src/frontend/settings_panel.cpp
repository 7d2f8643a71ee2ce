/*
 * Edits the stored settings and shows them. A press goes through change or toggle, which read the
 * current value from the preferences, store the new one, apply the settings and redraw the labels
 * from the preferences, so the panel holds no copy of a value that could drift. The reset runs
 * apart from this as a two-press exchange whose only state is askingToReset_; Open and Close both
 * return it to the start.
 */
#include "frontend/settings_panel.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/reset_progress.h"

namespace game {

namespace {
const cr::ComponentDeclaration<SettingsPanel> kDeclaration("SettingsPanel", [](auto& d) {
    d.field("Panel", &SettingsPanel::Panel);
    d.field("SoundValue", &SettingsPanel::SoundValue);
    d.field("AmbienceValue", &SettingsPanel::AmbienceValue);
    d.field("SensitivityValue", &SettingsPanel::SensitivityValue);
    d.field("LeftHandedValue", &SettingsPanel::LeftHandedValue);
    d.field("GhostValue", &SettingsPanel::GhostValue);
    d.field("ResetCaption", &SettingsPanel::ResetCaption);
    d.operation("Open", &SettingsPanel::Open);
    d.operation("Close", &SettingsPanel::Close);
    d.operation("ChangeSoundVolume", &SettingsPanel::ChangeSoundVolume);
    d.operation("ChangeAmbienceVolume", &SettingsPanel::ChangeAmbienceVolume);
    d.operation("ChangeStickSensitivity", &SettingsPanel::ChangeStickSensitivity);
    d.operation("ToggleLeftHanded", &SettingsPanel::ToggleLeftHanded);
    d.operation("ToggleGhost", &SettingsPanel::ToggleGhost);
    d.operation("ResetProgressPressed", &SettingsPanel::ResetProgressPressed);
    d.expect("Panel and every value label are set", [](const SettingsPanel& s) {
        return s.Panel && s.SoundValue && s.AmbienceValue && s.SensitivityValue &&
               s.LeftHandedValue && s.GhostValue && s.ResetCaption;
    });
});

std::string percent(int value) {
    return std::to_string(value) + " %";
}

const char* onOff(bool on) {
    return on ? "On" : "Off";
}

}  // namespace

void SettingsPanel::Open() {
    // Caption and labels are brought up to date before the panel appears, so a "Progress reset"
    // left from an earlier visit is not shown again.
    takeBackTheQuestion();
    showValues();
    if (cr::Entity* panel = Panel.get()) panel->setActive(true);
}

void SettingsPanel::Close() {
    takeBackTheQuestion();  // leaving the panel cancels a reset that was asked for
    if (cr::Entity* panel = Panel.get()) panel->setActive(false);
}

void SettingsPanel::ChangeSoundVolume(int steps) {
    change(setting::kSoundVolume, steps);
}
void SettingsPanel::ChangeAmbienceVolume(int steps) {
    change(setting::kAmbienceVolume, steps);
}
void SettingsPanel::ChangeStickSensitivity(int steps) {
    change(setting::kStickSensitivity, steps);
}
void SettingsPanel::ToggleLeftHanded() {
    toggle(setting::kLeftHanded);
}
void SettingsPanel::ToggleGhost() {
    toggle(setting::kGhost);
}

void SettingsPanel::ResetProgressPressed() {
    // The first press only arms the reset and returns. The second clears the flag before it
    // resets, so a third press asks again instead of resetting a second time.
    if (!askingToReset_) {
        askingToReset_ = true;
        cr::setTextIfSet(ResetCaption, kConfirmText);
        return;
    }
    askingToReset_ = false;
    cr::World& w = world();
    resetProgress(w.prefs(), w.prefs().folder(), [&w](const std::string& line) { w.log(line); });
    cr::setTextIfSet(ResetCaption, kResetDoneText);
}

void SettingsPanel::takeBackTheQuestion() {
    askingToReset_ = false;
    cr::setTextIfSet(ResetCaption, kResetText);
}

void SettingsPanel::change(const SettingRange& range, int steps) {
    cr::Preferences& prefs = world().prefs();
    // Steps come from the scene; a large one only reaches the end of the range.
    const long long wanted = static_cast<long long>(readSetting(prefs, range)) +
                             static_cast<long long>(steps) * range.step;
    storeSetting(prefs, range, static_cast<int>(std::clamp<long long>(wanted, INT_MIN, INT_MAX)));
    // Must follow the store: applySettings is given only the world, not the new value. showValues
    // comes last and reads back what was stored, which can differ from the value asked for at the
    // end of a range.
    applySettings(world());
    showValues();
}

void SettingsPanel::toggle(const SettingRange& range) {
    cr::Preferences& prefs = world().prefs();
    // Any value other than 0 counts as on and turns to 0; 0 turns to 1.
    storeSetting(prefs, range, readSetting(prefs, range) != 0 ? 0 : 1);
    applySettings(world());
    showValues();
}

void SettingsPanel::showValues() {
    const Settings s = readSettings(world().prefs());
    cr::setTextIfSet(SoundValue, percent(s.soundVolume));
    cr::setTextIfSet(AmbienceValue, percent(s.ambienceVolume));
    cr::setTextIfSet(SensitivityValue, percent(s.stickSensitivity));
    cr::setTextIfSet(LeftHandedValue, onOff(s.leftHanded));
    cr::setTextIfSet(GhostValue, onOff(s.ghost));
}

}  // namespace game
