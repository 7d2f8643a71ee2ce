#pragma once
// The settings panel of the main menu: the sound and ambience volumes, the stick's sensitivity,
// left-handed controls, the ghost, and resetting the progress. Every change is stored at once and
// applied at once (applySettings); the panel's labels show the stored values.
//
// "Reset progress" asks twice: the first press turns its caption into a question, a second press
// while the panel stays open resets; closing the panel takes the question back.
#include "platform/core/entity.h"
#include "platform/ui/label.h"
#include "state/settings.h"

namespace game {

class SettingsPanel : public cr::Component {
  public:
    cr::Ref<cr::Entity> Panel;
    cr::Ref<cr::Label> SoundValue;
    cr::Ref<cr::Label> AmbienceValue;
    cr::Ref<cr::Label> SensitivityValue;
    cr::Ref<cr::Label> LeftHandedValue;
    cr::Ref<cr::Label> GhostValue;
    cr::Ref<cr::Label> ResetCaption;

    static constexpr const char* kResetText = "Reset progress";
    static constexpr const char* kConfirmText = "Really reset? Press again";
    static constexpr const char* kResetDoneText = "Progress reset";

    void Open();
    void Close();
    // Steps of the setting's own size: the scene binds -1 and 1.
    void ChangeSoundVolume(int steps);
    void ChangeAmbienceVolume(int steps);
    void ChangeStickSensitivity(int steps);
    void ToggleLeftHanded();
    void ToggleGhost();
    void ResetProgressPressed();

    bool askingToReset() const { return askingToReset_; }

  private:
    void change(const SettingRange& range, int steps);
    void toggle(const SettingRange& range);
    void showValues();
    void takeBackTheQuestion();

    bool askingToReset_ = false;
};

}  // namespace game
