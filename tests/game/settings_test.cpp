// The settings panel as a player uses it: each change is stored and heard or felt at once, the
// settings come back in the next run of the app before its first scene, stored values out of
// range fall back into range, and "Reset progress" asks twice before it forgets exactly the
// rider's records.
#include <gtest/gtest.h>

#include <fstream>

#include "frontend/settings_panel.h"
#include "game_world.h"
#include "state/best_rounds.h"
#include "state/reset_progress.h"
#include "state/settings.h"

namespace game {
namespace {

// Reads the gain from the running mixer, not from the preferences, so the tests check that a
// setting was applied and not merely stored.
float effectsGain(test::GameWorld& g) {
    return g.world.system<cr::AudioSystem>()->mixer().groupVolume(cr::SoundGroup::Effects);
}
float ambienceGain(test::GameWorld& g) {
    return g.world.system<cr::AudioSystem>()->mixer().groupVolume(cr::SoundGroup::Ambience);
}

// Two runs given the same folder share their stored preferences, which is how a test plays one run
// after another.
test::GameOptions menuRun(const std::filesystem::path& folder) {
    test::GameOptions options = test::shippedFromTheMenu();
    options.keptFolder = folder;
    options.beforeFirstScene = [](cr::World& world) { applySettings(world); };  // as the app does
    return options;
}

// Each test gets its own folder, removed afterwards. Starting a second game on that folder inside
// one test stands for starting the app again.
class SettingsRuns : public ::testing::Test {
  protected:
    void SetUp() override { folder = test::freshFolder("settings_runs"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Two frames pass before the game is handed over, so a test makes its first press in a menu
    // that has already run.
    std::unique_ptr<test::GameWorld> run() {
        auto game = std::make_unique<test::GameWorld>(menuRun(folder));
        game->frames(2);
        return game;
    }
    // Each press is followed by a frame, so its effect is in place before the next one.
    // ASSERT_TRUE leaves this helper and not the calling test: a press that fails marks the test
    // as failed, but the lines after the call still run.
    static void press(test::GameWorld& game, const std::string& name, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(game.press(name));
            game.frames(1);
        }
    }
    static std::string value(test::GameWorld& game, const std::string& row) {
        return game.text("Canvas/SettingsPanel/" + row);
    }

    std::filesystem::path folder;
};

// The first game lives in an inner scope and is gone before the second one starts on the same
// folder, so what the second shows has to come from storage.
TEST_F(SettingsRuns, ChangesTakeEffectAtOnceAndComeBackInTheNextRunBeforeItsFirstScene) {
    {
        auto game = run();
        EXPECT_FLOAT_EQ(effectsGain(*game), 1.0f);  // nothing stored: full volume
        EXPECT_FLOAT_EQ(game->ui->stickSensitivity(), 1.0f);
        press(*game, "SettingsButton");
        EXPECT_EQ(value(*game, "SoundValue"), "100 %");
        EXPECT_EQ(value(*game, "GhostButton/Caption"), "On");
        // One press is a step of 10 percent: three presses take 100 to 70, a gain of 0.7.
        press(*game, "SoundDown", 3);
        EXPECT_FLOAT_EQ(effectsGain(*game), 0.7f);  // heard at once
        // The two volumes are independent, so lowering the effects leaves the ambience at full
        // gain.
        EXPECT_FLOAT_EQ(ambienceGain(*game), 1.0f);
        press(*game, "AmbienceDown", 12);  // two presses past the bottom stay at 0
        EXPECT_FLOAT_EQ(ambienceGain(*game), 0.0f);
        EXPECT_EQ(value(*game, "AmbienceValue"), "0 %");
        // Sensitivity also moves in steps of 10 percent: 100 goes to 120, a factor of 1.2.
        press(*game, "SensitivityUp", 2);
        EXPECT_FLOAT_EQ(game->ui->stickSensitivity(), 1.2f);
        press(*game, "LeftHandedButton");
        press(*game, "GhostButton");
        EXPECT_EQ(value(*game, "LeftHandedButton/Caption"), "On");
        EXPECT_EQ(value(*game, "GhostButton/Caption"), "Off");
        press(*game, "SettingsBack");
        EXPECT_FALSE(game->find("Canvas/SettingsPanel")->activeInHierarchy());
    }
    // Puts the static variables back as at a program start, so nothing the first run left in them
    // can reach the second.
    StaticVariables::restoreInitialValues();
    // Volumes and sensitivity are stored as whole percentages, so 70 stands for a gain of 0.7, and
    // the switches as 1 or 0.
    cr::Preferences written;  // what the file holds, under the keys the other screens read
    written.open(folder, {});
    EXPECT_EQ(written.get("Setting.SoundVolume"), 70);
    EXPECT_EQ(written.get("Setting.AmbienceVolume"), 0);
    EXPECT_EQ(written.get("Setting.StickSensitivity"), 120);
    EXPECT_EQ(written.get("Setting.LeftHanded"), 1);
    EXPECT_EQ(written.get("Setting.Ghost"), 0);

    test::GameOptions options = menuRun(folder);
    // No gain is negative, so the check below fails if the hook never runs.
    float gainAtFirstScene = -1.0f;
    // This assignment replaces the hook set by menuRun, so it has to call applySettings itself
    // before it reads the gain.
    options.beforeFirstScene = [&](cr::World& world) {
        applySettings(world);
        gainAtFirstScene =
            world.system<cr::AudioSystem>()->mixer().groupVolume(cr::SoundGroup::Effects);
    };
    test::GameWorld again(options);
    EXPECT_FLOAT_EQ(gainAtFirstScene, 0.7f);
    EXPECT_FLOAT_EQ(ambienceGain(again), 0.0f);
    EXPECT_FLOAT_EQ(again.ui->stickSensitivity(), 1.2f);
    press(again, "SettingsButton");
    EXPECT_EQ(value(again, "SoundValue"), "70 %");
    EXPECT_EQ(value(again, "AmbienceValue"), "0 %");
    EXPECT_EQ(value(again, "SensitivityValue"), "120 %");
    EXPECT_EQ(value(again, "LeftHandedButton/Caption"), "On");
    EXPECT_EQ(value(again, "GhostButton/Caption"), "Off");
}

// Works on preferences in memory, with no game and no folder.
TEST(StoredSettings, MissingValuesReadTheirDefaultsAndOutOfRangeOnesAreClamped) {
    struct Case {
        const SettingRange& range;
        // An empty optional means the key is not set at all, which differs from a stored 0: the
        // ghost switch reads 1 when missing and 0 when 0 is stored.
        std::optional<int> stored;
        int reads;
    };
    // The switches are ranges from 0 to 1, so 7 reads as 1 and -1 as 0. Sensitivity runs from 50
    // to 150, so 10 reads as 50 and 151 as 150. INT_MIN and INT_MAX cover the ends of the stored
    // type.
    const Case cases[] = {
        {setting::kSoundVolume, std::nullopt, 100},
        {setting::kSoundVolume, 40, 40},
        {setting::kSoundVolume, 250, 100},
        {setting::kSoundVolume, -5, 0},
        {setting::kAmbienceVolume, std::nullopt, 100},
        {setting::kAmbienceVolume, INT_MIN, 0},
        {setting::kStickSensitivity, std::nullopt, 100},
        {setting::kStickSensitivity, 10, 50},
        {setting::kStickSensitivity, 151, 150},
        {setting::kStickSensitivity, 50, 50},
        {setting::kLeftHanded, std::nullopt, 0},
        {setting::kLeftHanded, 7, 1},
        {setting::kLeftHanded, -1, 0},
        {setting::kGhost, std::nullopt, 1},
        {setting::kGhost, 0, 0},
        {setting::kGhost, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        cr::Preferences prefs;
        if (c.stored) prefs.set(c.range.key, *c.stored);
        EXPECT_EQ(readSetting(prefs, c.range), c.reads)
            << c.range.key << " stored " << (c.stored ? std::to_string(*c.stored) : "nothing");
    }
}

// A file from a tampered or older game: the panel shows the values in range, its buttons step
// from there, and the mixer never gets a gain out of 0..1.
TEST_F(SettingsRuns, AStoredValueOutOfRangeShowsAndStepsFromTheNearestEnd) {
    {
        // The scope ends this object before the game opens the same folder.
        cr::Preferences prefs;
        prefs.open(folder, {});
        prefs.set("Setting.SoundVolume", 900);
        prefs.set("Setting.AmbienceVolume", -40);
        prefs.set("Setting.StickSensitivity", 3);
    }
    auto game = run();
    EXPECT_FLOAT_EQ(effectsGain(*game), 1.0f);
    EXPECT_FLOAT_EQ(ambienceGain(*game), 0.0f);
    EXPECT_FLOAT_EQ(game->ui->stickSensitivity(), 0.5f);
    press(*game, "SettingsButton");
    EXPECT_EQ(value(*game, "SoundValue"), "100 %");
    EXPECT_EQ(value(*game, "SensitivityValue"), "50 %");
    // Each step starts from the clamped value. 900 counts as 100 and goes down to 90; stepping
    // from the raw number would give 890, which still reads 100. Likewise -40 counts as 0 and goes
    // up to 10, while 3 counts as 50, the lowest value, and stays there.
    press(*game, "SoundDown");
    press(*game, "AmbienceUp");
    press(*game, "SensitivityDown");
    EXPECT_EQ(game->world.prefs().get("Setting.SoundVolume"), 90);
    EXPECT_EQ(game->world.prefs().get("Setting.AmbienceVolume"), 10);
    EXPECT_EQ(game->world.prefs().get("Setting.StickSensitivity"), 50);
}

TEST_F(SettingsRuns, ResetAsksTwiceLeavingTakesTheQuestionBackAndThenOnlyTheRecordsGo) {
    // A ride's name starts with "ghost-" and ends with ".bin"; "ghost-.bin" shows that nothing is
    // needed in between.
    const std::vector<std::string> ghosts = {"ghost-1-1.bin", "ghost-10-2.bin", "ghost-.bin"};
    // These are near misses: no hyphen, the prefix not at the start, a further ending, and an
    // unrelated name.
    const std::vector<std::string> otherFiles = {"ghost.bin", "my-ghost-1-1.bin",
                                                 "ghost-1-1.bin.tmp", "notes.txt"};
    {
        cr::Preferences prefs;
        prefs.open(folder, {});
        prefs.set("UnlockedLevels", 7);
        prefs.set("Best.1.1.Left", 41000);
        prefs.set("Best.1.1.Date", 20261224);
        prefs.set("Best.10.2.Left", 1000);
        prefs.set("Setting.SoundVolume", 30);
        prefs.set("BestOf", 3);  // not a record: the prefix is "Best."
    }
    for (const auto& name : ghosts)
        std::ofstream(folder / name) << "ride";
    for (const auto& name : otherFiles)
        std::ofstream(folder / name) << "keep";
    std::filesystem::create_directories(folder / "ghost-2-1.bin");  // a folder is not a ride

    auto game = run();
    const auto resetCaption = [&] { return value(*game, "ResetButton/Caption"); };
    // Looks at one example of each thing a reset touches: the unlocked levels, a best round and a
    // ride file.
    const auto nothingReset = [&](const char* when) {
        EXPECT_EQ(game->world.prefs().get("UnlockedLevels"), 7) << when;
        EXPECT_TRUE(game->world.prefs().has("Best.1.1.Left")) << when;
        EXPECT_TRUE(std::filesystem::exists(folder / ghosts[0])) << when;
    };
    press(*game, "SettingsButton");
    EXPECT_EQ(resetCaption(), SettingsPanel::kResetText);
    press(*game, "ResetButton");
    EXPECT_EQ(resetCaption(), SettingsPanel::kConfirmText);
    nothingReset("after the first press");
    press(*game, "SettingsBack");  // leaving the panel cancels
    press(*game, "SettingsButton");
    EXPECT_EQ(resetCaption(), SettingsPanel::kResetText);
    press(*game, "ResetButton");
    // Leaving took the question back, so this press asks again instead of confirming the one from
    // the first visit.
    nothingReset("after the first press of the second visit");
    // Escape leaves the panel too.
    game->ui->handleEvent(cr::render::KeyEvent{"escape", true, false});
    game->ui->handleEvent(cr::render::KeyEvent{"escape", false, false});
    game->frames(1);
    EXPECT_FALSE(game->find("Canvas/SettingsPanel")->activeInHierarchy());
    press(*game, "SettingsButton");
    // Two presses within one visit, with nothing in between, carry out the reset.
    press(*game, "ResetButton");
    press(*game, "ResetButton");
    EXPECT_EQ(resetCaption(), SettingsPanel::kResetDoneText);

    // Exactly the records, and durably: a new run reads the same.
    cr::Preferences after;
    // The game is still running here, so the reset must have reached the file already and not wait
    // for the exit.
    after.open(folder, {});
    EXPECT_EQ(after.get("UnlockedLevels"), 1);
    for (const char* gone : {"Best.1.1.Left", "Best.1.1.Date", "Best.10.2.Left"})
        EXPECT_FALSE(after.has(gone)) << gone;
    EXPECT_EQ(after.get("Setting.SoundVolume"), 30);
    EXPECT_EQ(after.get("BestOf"), 3);
    for (const auto& name : ghosts)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const auto& name : otherFiles)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "ghost-2-1.bin"));
    // The three erased keys are the "Best." ones. UnlockedLevels goes back to 1 and does not count
    // as erased.
    EXPECT_EQ(game->count("prefs_erased"), 3);
}

TEST(ResetProgress, WithoutAFolderOrWithAMissingOneOnlyThePreferencesChange) {
    cr::Preferences memoryOnly;
    memoryOnly.set("UnlockedLevels", 4);
    // Asserted because the counts below mean nothing unless a record was stored first.
    ASSERT_TRUE(recordWonRound(memoryOnly, 2, 1, BestRound{5000, 20261224}));
    std::vector<std::string> log;
    const auto logTo = [&](const std::string& line) { log.push_back(line); };
    // These preferences were never opened on a folder, so this call covers the case without one.
    ResetReport report = resetProgress(memoryOnly, memoryOnly.folder(), logTo);
    EXPECT_EQ(report.keysErased, 2);  // the best round's time and date
    EXPECT_EQ(memoryOnly.get("UnlockedLevels"), 1);
    EXPECT_FALSE(storedBest(memoryOnly, 2, 1).has_value());
    // Nothing here creates this folder. A missing folder counts as one with no rides: zero files
    // removed and, as the empty log shows for both calls, no message.
    report = resetProgress(memoryOnly, test::freshFolder("never_made"), logTo);
    EXPECT_EQ(report.filesRemoved, 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace game
