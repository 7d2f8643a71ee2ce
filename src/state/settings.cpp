/*
 * Carries settings from the preference store to the systems that use them. Clamping happens both
 * on reading and on storing, so a stored 200 for the stick reads as 150, and a caller that stores
 * 200 is told 150. Applying reads the store afresh, so a change must be stored before it is
 * applied.
 */
#include "state/settings.h"

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace game {

int readSetting(const cr::Preferences& prefs, const SettingRange& range) {
    if (!prefs.has(range.key)) return range.missing;
    return range.clamped(prefs.get(range.key));
}

int storeSetting(cr::Preferences& prefs, const SettingRange& range, int value) {
    const int stored = range.clamped(value);
    prefs.set(range.key, stored);
    return stored;
}

Settings readSettings(const cr::Preferences& prefs) {
    Settings s;
    s.soundVolume = readSetting(prefs, setting::kSoundVolume);
    s.ambienceVolume = readSetting(prefs, setting::kAmbienceVolume);
    s.stickSensitivity = readSetting(prefs, setting::kStickSensitivity);
    s.leftHanded = readSetting(prefs, setting::kLeftHanded) != 0;
    s.ghost = readSetting(prefs, setting::kGhost) != 0;
    return s;
}

void applySettings(cr::World& world) {
    const Settings s = readSettings(world.prefs());
    if (cr::AudioSystem* audio = world.system<cr::AudioSystem>()) {
        // The float divisor matters: 70 / 100.0f gives 0.7, while whole-number division would give
        // 0.
        audio->mixer().setGroupVolume(cr::SoundGroup::Effects, s.soundVolume / 100.0f);
        audio->mixer().setGroupVolume(cr::SoundGroup::Ambience, s.ambienceVolume / 100.0f);
    }
    if (cr::UiSystem* ui = world.system<cr::UiSystem>())
        ui->setStickSensitivity(s.stickSensitivity / 100.0f);
}

}  // namespace game
