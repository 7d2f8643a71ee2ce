#pragma once
// The player's settings, kept as stored preferences beside the progress: the two volumes, the
// stick's sensitivity, left-handed controls and the ghost. Each has a key, a default for a
// missing value and a range; a stored value out of range (an old or tampered file) reads clamped
// into it, so no setting can break the game.
#include <string_view>

#include "platform/core/preferences.h"

namespace cr {
class World;
}

namespace game {

struct SettingRange {
    std::string_view key;
    int missing;  // what a key that was never stored reads
    int lowest;
    int highest;
    int step;  // one press of the panel's - or + button

    int clamped(int value) const {
        return value < lowest ? lowest : value > highest ? highest : value;
    }
};

namespace setting {
inline constexpr SettingRange kSoundVolume{"Setting.SoundVolume", 100, 0, 100, 10};
inline constexpr SettingRange kAmbienceVolume{"Setting.AmbienceVolume", 100, 0, 100, 10};
inline constexpr SettingRange kStickSensitivity{"Setting.StickSensitivity", 100, 50, 150, 10};
inline constexpr SettingRange kLeftHanded{"Setting.LeftHanded", 0, 0, 1, 1};
inline constexpr SettingRange kGhost{"Setting.Ghost", 1, 0, 1, 1};
}  // namespace setting

// The stored value of one setting: its default when missing, clamped into its range.
int readSetting(const cr::Preferences& prefs, const SettingRange& range);
// Stores `value` clamped into the range; returns what was stored.
int storeSetting(cr::Preferences& prefs, const SettingRange& range, int value);

// Every setting as the game uses it.
struct Settings {
    int soundVolume = setting::kSoundVolume.missing;        // percent, effects
    int ambienceVolume = setting::kAmbienceVolume.missing;  // percent, background and crowd loops
    int stickSensitivity = setting::kStickSensitivity.missing;  // percent; 100 as the stick reads
    bool leftHanded = setting::kLeftHanded.missing != 0;        // joystick right, jump button left
    bool ghost = setting::kGhost.missing != 0;
};
Settings readSettings(const cr::Preferences& prefs);

// Hands the stored volumes to the mixer's two groups and the stick sensitivity to the user
// interface: at start before the first scene, and after every change in the settings panel.
// Systems the world does not have (no audio in some tests) are skipped.
void applySettings(cr::World& world);

}  // namespace game
