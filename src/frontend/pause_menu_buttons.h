#pragma once
// The pause panel and the three ways out of a level: restart, level selection, main menu. The
// result panels' buttons are bound here too.
#include "platform/core/entity.h"

namespace game {

class PauseMenuButtons : public cr::Component {
  public:
    cr::Ref<cr::Entity> PauseObj;
    cr::Ref<cr::Entity> Loading;

    void Pause();
    void ResumePressed();
    void RestartPressed();
    void Next();
    void MainMenu();
};

}  // namespace game
