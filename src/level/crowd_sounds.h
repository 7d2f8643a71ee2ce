#pragma once
// The crowd around the arena answering the ride: a sigh at every fault, and applause with a chime
// when the round ends clear. It only listens: the judging (PlayerManager) and the game manager's
// own sounds (the knock on a fault, the chime of a cleared hurdle) go on as they are.
#include "platform/audio/sound_source.h"
#include "platform/core/component.h"

namespace game {

class CrowdSounds : public cr::Component {
  public:
    cr::Ref<cr::SoundSource> Sigh;
    cr::Ref<cr::SoundSource> Applause;
    cr::Ref<cr::SoundSource> Chime;

  protected:
    void onFrame() override;

  private:
    int faultsHeard_ = 0;
    bool cheered_ = false;
};

}  // namespace game
