#pragma once
// The on-screen joystick ("OnScreenStick"): a base circle in its ScreenRect and a knob that a
// pointer drags. It registers its stick in the controls layer under `stickName` while it is
// enabled and shown, and the UiSystem feeds the stick's axes to it every frame:
//   horizontal and vertical from -1 to 1, right and up positive, clamped to the unit circle;
//   inside the dead zone (a fraction of the radius) both read 0, and beyond it the value rises
//   from 0 at the dead zone's edge to 1 at the rim, so there is no jump;
//   on release the knob returns to the centre at once (returnSpeed 0) or glides back at
//   returnSpeed radii per second (real time, so it also returns while the game is paused).
// The keyboard (W/A/S/D and the arrow keys) drives the same stick while its keys are held, when
// `keyboard` is set; an input script's stick override wins over both.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/component.h"
#include "platform/core/controls.h"

namespace cr {

// The axes a knob at `knob` (in radii from the centre, y up) reads with a dead zone of `deadZone`.
StickAxes stickAxes(glm::vec2 knob, float deadZone);

// The axes turned up or down by the player's stick sensitivity (1: unchanged, bit for bit), held
// inside the unit circle: more sensitivity reaches full deflection with a shorter push. A
// sensitivity that is not a positive finite number counts as 1.
StickAxes scaledStick(StickAxes axes, float sensitivity);

class OnScreenStick : public Component {
  public:
    std::string stickName = "CharacterMove";
    float deadZone = 0.15f;    // fraction of the radius that reads 0
    float returnSpeed = 0.0f;  // radii per second back to the centre; 0: at once
    float knobSize = 0.45f;    // the knob's diameter as a fraction of the base's
    bool keyboard = true;      // W/A/S/D and the arrow keys drive this stick
    glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 0.3f};
    glm::vec4 knobColor{1.0f, 1.0f, 1.0f, 0.75f};

    // The knob in radii from the centre (y up), and the axes it reads.
    glm::vec2 knob() const { return knob_; }
    StickAxes axes() const { return stickAxes(knob_, deadZone); }
    bool dragged() const { return dragged_; }
    // The name it registered in the controls layer while it is enabled and shown.
    const std::string& registeredName() const { return registeredAs_; }

    // ---- Fed by the UiSystem ----
    // A pointer holds the knob at `knob` radii from the centre (y up); clamped to the rim.
    void dragTo(glm::vec2 knob);
    void release();
    // Glides a released knob toward the centre.
    void advance(double realSeconds);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    glm::vec2 knob_{0.0f};
    bool dragged_ = false;
    std::string registeredAs_;  // the name it registered, in case the field changes meanwhile
};

}  // namespace cr
