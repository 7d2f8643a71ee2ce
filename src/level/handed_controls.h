#pragma once
// Left-handed controls for the ride: with the setting on, the joystick and the jump button trade
// sides when the play scene starts (the joystick under the right thumb, the jump button under the
// left); each takes the mirror place of the other's side, so both keep their distance from the
// screen's edges and from the pause button in the top right corner. Off, nothing moves.
#include "platform/core/component.h"
#include "platform/ui/screen_rect.h"

namespace game {

class HandedControls : public cr::Component {
  public:
    cr::Ref<cr::ScreenRect> Stick;
    cr::Ref<cr::ScreenRect> JumpButton;

  protected:
    void onBegin() override;
};

}  // namespace game
