/*
 * Sets the chosen level up when the play scene starts and carries out the ending of the ride.
 * onCreated picks the animal and the course from the static PlayerID and levelId; onBegin chooses
 * a sky and hands over to LeveLManager, which applies the level's row and discards what the ride
 * does not use. The counters are public fields that the text updaters read when called, so a
 * changed counter shows only after the matching updater has run. Both endings set the time scale
 * to 0, and nothing here raises it again.
 */
#include "level/game_manager.h"

#include "ads/quorvel_monetization.h"
#include "level/level_table.h"
#include "level/main_script.h"
#include "level/ui_text_type_writer.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "rider/jump.h"
#include "state/best_rounds.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {

// The expectations state what the code below relies on. Lists are indexed by PlayerID - 1 and
// levelId - 1, so 2 animals cover PlayerID 1 and 2, and 10 courses with 10 markers cover levels 1
// to 10.
const cr::ComponentDeclaration<GameManager> kDeclaration("GameManager", [](auto& d) {
    d.field("FaultsText", &GameManager::FaultsText);
    d.field("HurdlesText", &GameManager::HurdlesText);
    d.field("JumpButton", &GameManager::JumpButton);
    d.field("LevelFailFaultText", &GameManager::LevelFailFaultText);
    d.field("LevelFailHurdleText", &GameManager::LevelFailHurdleText);
    d.field("LevelFailTimeText", &GameManager::LevelFailTimeText);
    d.field("LevelSuccessFaultText", &GameManager::LevelSuccessFaultText);
    d.field("LevelSuccessHurdleText", &GameManager::LevelSuccessHurdleText);
    d.field("LevelSuccessTimeText", &GameManager::LevelSuccessTimeText);
    d.field("LevelSuccessNewBestText", &GameManager::LevelSuccessNewBestText);
    d.field("LevelsGameObjects", &GameManager::LevelsGameObjects);
    d.field("MainCamera", &GameManager::MainCamera);
    d.field("PlayerObjects", &GameManager::PlayerObjects);
    d.field("PlayerPositionGameObjects", &GameManager::PlayerPositionGameObjects);
    d.field("WoodHitAudioSource", &GameManager::WoodHitAudioSource);
    d.field("AchievementAudioSource", &GameManager::AchievementAudioSource);
    d.field("BackgroundAudioSource", &GameManager::BackgroundAudioSource);
    d.field("BackgroundAudioClips", &GameManager::BackgroundAudioClips);
    d.field("SkyboxMaterials", &GameManager::SkyboxMaterials);
    d.field("MountainSkyboxMaterial", &GameManager::MountainSkyboxMaterial);
    d.field("EnvironmentGameObjects", &GameManager::EnvironmentGameObjects);
    d.operation("Jump", &GameManager::Jump);
    d.operation("ObjectiveOkClick", &GameManager::ObjectiveOkClick);
    d.operation("LeveLCompleteCheck", &GameManager::LeveLCompleteCheck);
    d.operation("LeveLFailCheck", &GameManager::LeveLFailCheck);
    d.expect("sits on the object named GAME_MANAGER",
             [](const GameManager& g) { return g.entity().name() == "GAME_MANAGER"; });
    d.expect("PlayerObjects holds 2 animals",
             [](const GameManager& g) { return g.PlayerObjects.size() == 2; });
    d.expect("LevelsGameObjects holds 10 courses",
             [](const GameManager& g) { return g.LevelsGameObjects.size() == 10; });
    d.expect("PlayerPositionGameObjects holds 10 start markers",
             [](const GameManager& g) { return g.PlayerPositionGameObjects.size() == 10; });
    d.expect("BackgroundAudioClips holds at least 2 clips",
             [](const GameManager& g) { return g.BackgroundAudioClips.size() >= 2; });
    d.expect("EnvironmentGameObjects holds at least 2 environments",
             [](const GameManager& g) { return g.EnvironmentGameObjects.size() >= 2; });
    d.expect("SkyboxMaterials holds at least 1 sky",
             [](const GameManager& g) { return !g.SkyboxMaterials.empty(); });
    d.expect("MountainSkyboxMaterial is set",
             [](const GameManager& g) { return !g.MountainSkyboxMaterial.empty(); });
    // LevelSuccessNewBestText is not among the eight labels, so a scene without it still meets
    // this expectation.
    d.expect("the three audio sources, eight labels and the jump button are set",
             [](const GameManager& g) {
                 return g.WoodHitAudioSource && g.AchievementAudioSource &&
                        g.BackgroundAudioSource && g.FaultsText && g.HurdlesText &&
                        g.LevelFailFaultText && g.LevelFailHurdleText && g.LevelFailTimeText &&
                        g.LevelSuccessFaultText && g.LevelSuccessHurdleText &&
                        g.LevelSuccessTimeText && g.JumpButton;
             });
});

// The scene's texts: a label the scene left empty shows nothing.
void show(const cr::Ref<cr::Label>& label, std::string text) {
    cr::setTextIfSet(label, std::move(text));
}

std::string hurdlesOfTarget(int hurdles, int target) {
    return std::to_string(hurdles) + "/" + std::to_string(target);
}

// Removes every entry but the one at `kept`: a ride shows one course and one environment, and
// another level loads the scene afresh. The scene has not built what was never shown, so this
// lets go of the plan it kept for them as well.
void discardAllBut(std::vector<cr::Ref<cr::Entity>>& entries, int kept, cr::World& world) {
    // Only the entities are destroyed; the list keeps its length, so an index derived from the
    // level still finds the kept entry afterwards. A kept index outside the list matches nothing,
    // and then every entry goes.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cr::Entity* e = entries[i].get();
        if (e && static_cast<int>(i) != kept) world.destroy(*e);
    }
}

}  // namespace

// The search by name runs only when the cached reference yields nothing. A failed search leaves
// the cache empty, so the next call searches again and can find a manager that appeared in the
// meantime.
GameManager* GameManager::Instance(cr::World& world) {
    if (GameManager* cached = _instance.get()) return cached;
    cr::Entity* holder = world.findByName("GAME_MANAGER");
    _instance = holder ? holder->component<GameManager>() : nullptr;
    return _instance.get();
}

// LeveLManager, Jump and the GhostRecorder all take the animal from _player, so it has to be set
// before any of them runs. Ids count from 1 and the lists from 0: PlayerID 2 picks
// PlayerObjects[1].
void GameManager::onCreated() {
    _mainscriptObject = world().findFirst<MainScript>();
    _player = entryAt(PlayerObjects, StaticVariables::PlayerID - 1, world(), "PlayerObjects");
    if (cr::Entity* player = _player.get()) player->setActive(true);
    if (cr::Entity* course = entryAt(LevelsGameObjects, StaticVariables::levelId - 1, world(),
                                     "LevelsGameObjects")) {
        course->setActive(true);
    }
}

// A camera assigned in the scene is kept; the search only fills an empty field.
void GameManager::onEnabled() {
    if (!MainCamera) MainCamera = world().findFirst<cr::ViewCamera>();
}

void GameManager::onBegin() {
    if (!SkyboxMaterials.empty()) {
        // r indexes the list without a further check, so the upper bound has to stay exclusive:
        // with 3 skies, r may be 0, 1 or 2.
        const int r = world().random().range(0, static_cast<int>(SkyboxMaterials.size()));
        world().skyMaterial() = SkyboxMaterials[static_cast<std::size_t>(r)].name;
    }
    // Comes after the random sky, because a row with mountainSky replaces it; the other way round
    // the random choice would win.
    LeveLManager();
}

// Later steps read what earlier ones store: MissionCounter must hold the target before the HUD is
// written, and m_EnvironmentId must be set before the clip and the environment are chosen.
void GameManager::LeveLManager() {
    const int levelId = StaticVariables::levelId;
    cr::Entity* player = _player.get();

    // 1-2. Place the animal on the level's start marker, then enable its controller.
    cr::Entity* marker =
        entryAt(PlayerPositionGameObjects, levelId - 1, world(), "PlayerPositionGameObjects");
    if (player && marker) {
        player->setPosition(marker->position());
        player->setRotation(marker->rotation());
    }
    if (player) {
        // Enabled only after the move, so the body starts at the marker and not where the scene
        // had placed the animal.
        if (auto* controller = player->component<cr::CapsuleBody>()) controller->setEnabled(true);
    }

    // 3. Only levels 1 to 10 have a row.
    if (!isPlayableLevel(levelId)) return;
    // The return above keeps this index within 0 to 9: level 10 reads row 9. For any other id the
    // animal has been placed, but no row is applied and nothing is discarded.
    const LevelRow& row = kLevelTable[static_cast<std::size_t>(levelId - 1)];

    // 4. The row, in this order: sky, jump strength, hurdle target, time allowance.
    if (row.mountainSky) world().skyMaterial() = MountainSkyboxMaterial.name;
    // A row without a jump height leaves the animal's own JumpHeight in force.
    if (row.jumpHeight && player) {
        if (auto* jump = player->component<game::Jump>()) jump->JumpHeight = *row.jumpHeight;
    }
    MissionCounter = row.hurdleTarget;
    // TargetTime starts as the full allowance; BestRoundCheck later reads the same field as the
    // time left.
    if (MainScript* clock = _mainscriptObject.get()) clock->TargetTime = row.timeTarget;

    // 5. The HUD.
    GamePlayProgress_Updator();

    // 6. Environment and its background sound.
    m_EnvironmentId = row.environment;
    // One id selects both the clip and the environment. An id without a clip only skips the sound;
    // the environment is still looked up below.
    if (m_EnvironmentId >= 0 &&
        static_cast<std::size_t>(m_EnvironmentId) < BackgroundAudioClips.size()) {
        if (cr::SoundSource* background = BackgroundAudioSource.get()) {
            background->clip = BackgroundAudioClips[static_cast<std::size_t>(m_EnvironmentId)];
            background->play();
        }
    }
    if (cr::Entity* environment =
            entryAt(EnvironmentGameObjects, m_EnvironmentId, world(), "EnvironmentGameObjects")) {
        environment->setActive(true);
    }

    // 7. The courses and environments this ride does not use.
    discardAllBut(LevelsGameObjects, levelId - 1, world());
    // The kept indexes must equal the activated ones, levelId - 1 from onCreated and
    // m_EnvironmentId from step 6, or the course or environment on show would be destroyed. On
    // level 4, LevelsGameObjects[3] stays.
    discardAllBut(EnvironmentGameObjects, m_EnvironmentId, world());
}

void GameManager::GamePlayProgress_Updator() {
    if (!isPlayableLevel(StaticVariables::levelId)) return;
    show(FaultsText, std::to_string(FaultCounter));
    show(HurdlesText, hurdlesOfTarget(HurdleCounter, MissionCounter));
}

// The counters come from this object but the time comes from MainScript, so without a clock the
// time label alone keeps its old text.
void GameManager::LevelFailProgress_Updator() {
    if (!isPlayableLevel(StaticVariables::levelId)) return;
    show(LevelFailFaultText, std::to_string(FaultCounter));
    show(LevelFailHurdleText, hurdlesOfTarget(HurdleCounter, MissionCounter));
    if (MainScript* clock = _mainscriptObject.get()) show(LevelFailTimeText, clock->Timer);
}

// Fills the success panel's own labels; the new-best label is left to BestRoundCheck.
void GameManager::LevelSuccessProgress_Updator() {
    if (!isPlayableLevel(StaticVariables::levelId)) return;
    show(LevelSuccessFaultText, std::to_string(FaultCounter));
    show(LevelSuccessHurdleText, hurdlesOfTarget(HurdleCounter, MissionCounter));
    if (MainScript* clock = _mainscriptObject.get()) show(LevelSuccessTimeText, clock->Timer);
}

// Without a clock there is no time left to compare, so nothing is recorded and the label stays as
// it was.
void GameManager::BestRoundCheck() {
    MainScript* clock = _mainscriptObject.get();
    if (!clock) return;
    const BestRound round{millisecondsOf(clock->TargetTime), todayLocalDate()};
    const bool newBest =
        recordWonRound(world().prefs(), StaticVariables::levelId, StaticVariables::PlayerID, round);
    // The empty text matters: it clears whatever the label held before when the round is no new
    // best.
    show(LevelSuccessNewBestText, newBest ? "New best!" : "");
}

void GameManager::LeveLCompleteCheck() {
    // 1. Unlock rule: raise the stored progress by one when this level was the highest unlocked.
    cr::Preferences& prefs = world().prefs();
    // With 3 unlocked, winning level 3 stores 4, and winning level 2 changes nothing. A repeated
    // call for level 3 finds 4 and leaves it. The limit of 9 makes 10 the highest value stored
    // here.
    const int unlocked = prefs.get(StaticVariables::LevelsPrefs);
    if (StaticVariables::levelId >= unlocked && unlocked <= 9)
        prefs.set(StaticVariables::LevelsPrefs, unlocked + 1);
    // 2-4. Interstitial first, then the success panel, then game time stops.
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
    if (MainScript* clock = _mainscriptObject.get()) {
        if (cr::Entity* panel = clock->ObjSuccess.get()) panel->setActive(true);
    }
    world().clock().setTimeScale(0.0);
}

// Unlike the success path, time stops first here, then the panel shows, and the interstitial comes
// last.
void GameManager::LeveLFailCheck() {
    world().clock().setTimeScale(0.0);
    if (MainScript* clock = _mainscriptObject.get()) clock->ShowObjFail();
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
}

void GameManager::Jump() {
    if (cr::Entity* player = _player.get()) {
        // The qualifier is needed: inside this class plain Jump names the method, not the
        // component type.
        if (auto* jump = player->component<game::Jump>()) jump->JumpAnimation();
    }
}

// Each lookup is tested on its own, so a missing writer does not keep the briefing open. The time
// scale is not touched here.
void GameManager::ObjectiveOkClick() {
    // The guarded block: whatever of it is missing is skipped.
    if (UITextTypeWriter* writer = world().findFirst<UITextTypeWriter>()) world().destroy(*writer);
    if (MainScript* clock = _mainscriptObject.get()) {
        if (cr::Entity* objective = clock->Objective.get()) objective->setActive(false);
    }
    // After the block, in every case.
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
}

}  // namespace game
