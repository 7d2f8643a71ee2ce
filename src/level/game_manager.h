#pragma once
// The play scene's level controller: sets the chosen level up from the level table, owns the
// hurdle and fault counters, writes the HUD and result-panel texts and runs the second stage of a
// ride's ending.
#include <string>
#include <vector>

#include "platform/audio/sound_source.h"
#include "platform/core/asset_ref.h"
#include "platform/core/entity.h"
#include "platform/render/view_camera.h"
#include "platform/ui/label.h"
#include "platform/ui/push_button.h"

namespace game {

class MainScript;

class GameManager : public cr::Component {
  public:
    // The scene's GameManager, looked up again by the object name "GAME_MANAGER" once the cached
    // one is gone (as after the play scene was loaded again). nullptr when the scene has none.
    static GameManager* Instance(cr::World& world);

    cr::Ref<MainScript> _mainscriptObject;
    cr::Ref<cr::Entity> _player;
    int FaultCounter = 0;
    cr::Ref<cr::Label> FaultsText;
    int HurdleCounter = 0;
    cr::Ref<cr::Label> HurdlesText;
    cr::Ref<cr::PushButton> JumpButton;
    cr::Ref<cr::Label> LevelFailFaultText;
    cr::Ref<cr::Label> LevelFailHurdleText;
    cr::Ref<cr::Label> LevelFailTimeText;
    cr::Ref<cr::Label> LevelSuccessFaultText;
    cr::Ref<cr::Label> LevelSuccessHurdleText;
    cr::Ref<cr::Label> LevelSuccessTimeText;
    cr::Ref<cr::Label> LevelSuccessNewBestText;  // "New best!" when the ride beat the stored best
    std::vector<cr::Ref<cr::Entity>> LevelsGameObjects;
    cr::Ref<cr::ViewCamera> MainCamera;
    int MissionCounter = 0;
    std::vector<cr::Ref<cr::Entity>> PlayerObjects;
    std::vector<cr::Ref<cr::Entity>> PlayerPositionGameObjects;
    cr::Ref<cr::SoundSource> WoodHitAudioSource;
    cr::Ref<cr::SoundSource> AchievementAudioSource;
    cr::Ref<cr::SoundSource> BackgroundAudioSource;
    std::vector<cr::AssetRef<cr::SoundAsset>> BackgroundAudioClips;
    std::vector<cr::AssetRef<cr::SkyAsset>> SkyboxMaterials;
    cr::AssetRef<cr::SkyAsset> MountainSkyboxMaterial;
    std::vector<cr::Ref<cr::Entity>> EnvironmentGameObjects;
    int m_EnvironmentId = 0;

    void GamePlayProgress_Updator();
    void LevelFailProgress_Updator();
    void LevelSuccessProgress_Updator();
    // A won ride's time left against the stored best of this level and horse: a better one is
    // stored, and the success panel says "New best!".
    void BestRoundCheck();
    void LeveLCompleteCheck();
    void LeveLFailCheck();
    // The jump button's relay to the chosen animal's jump.
    void Jump();
    // Closes the objective briefing.
    void ObjectiveOkClick();

  protected:
    void onCreated() override;
    void onEnabled() override;
    void onBegin() override;

  private:
    void LeveLManager();
    static inline cr::Ref<GameManager> _instance;
};

}  // namespace game
