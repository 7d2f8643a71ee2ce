#pragma once
// The level selection: unlocks the buttons of the unlocked levels, shows on each of them the best
// round of the chosen horse (its time left and a rosette), and loads the play scene with the
// chosen level.
#include <vector>

#include "platform/core/entity.h"
#include "platform/ui/label.h"
#include "platform/ui/push_button.h"

namespace game {

class levelSelection : public cr::Component {
  public:
    std::vector<cr::Ref<cr::PushButton>> LevelButtons;  // element 0 is level 1
    cr::Ref<cr::Entity> LoadingScreen;
    std::vector<cr::Ref<cr::Label>> BestTimeTexts;  // element 0 is level 1; empty until won
    std::vector<cr::Ref<cr::Entity>> Rosettes;      // element 0 is level 1; hidden until won

    static constexpr int kPlaySceneIndex = 3;

    void LevelButtonClickListner(int number);
    void LevelLoad(int levelNumber);

  protected:
    void onBegin() override;

  private:
    void EnableLevel(int num);
    void ShowBestRound(int level);
};

}  // namespace game
