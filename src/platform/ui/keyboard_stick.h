#pragma once
// The keyboard's side of the stick: W/A/S/D and the arrow keys give the same axes as the
// on-screen joystick (right and up positive). Opposite keys cancel; a diagonal is scaled back to
// the unit circle like a pushed knob.
//
// Keys are all or nothing, a thumb on the stick is not, so a held key pushes its axis out
// gradually (full deflection after kRampSeconds): a short tap of A or D steers a little, a long
// one turns hard. Letting go of an axis's keys centres it at once. Shift held halves the
// deflection, for a slower pace and finer turns.
#include <set>
#include <string>
#include <string_view>

#include "platform/core/controls.h"

namespace cr {

class KeyboardStick {
  public:
    static constexpr float kRampSeconds = 0.3f;  // from centre to full deflection
    static constexpr float kSlowScale = 0.5f;    // the deflection while Shift is held

    // Notes a key press or release; true when the key is one of the stick's keys (Shift too).
    bool key(std::string_view name, bool down);
    // Moves the axes toward what the held keys ask for; once a frame.
    void advance(double seconds);
    // At least one of the stick's direction keys is held.
    bool active() const { return !held_.empty(); }
    // The axes as they have ramped so far.
    StickAxes axes() const { return value_; }
    // Where the held keys push the axes, once ramped.
    StickAxes target() const;
    void clear() {
        held_.clear();
        value_ = {};
        slow_ = false;
    }

  private:
    std::set<std::string, std::less<>> held_;
    StickAxes value_;
    bool slow_ = false;
};

}  // namespace cr
