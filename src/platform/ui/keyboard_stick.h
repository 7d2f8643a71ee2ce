#pragma once
// The keyboard's side of the stick: W/A/S/D and the arrow keys give the same axes as the
// on-screen joystick (right and up positive). Opposite keys cancel; a diagonal is scaled back to
// the unit circle like a pushed knob.
#include <set>
#include <string>
#include <string_view>

#include "platform/core/controls.h"

namespace cr {

class KeyboardStick {
  public:
    // Notes a key press or release; true when the key is one of the stick's keys.
    bool key(std::string_view name, bool down);
    // At least one of the stick's keys is held.
    bool active() const { return !held_.empty(); }
    StickAxes axes() const;
    void clear() { held_.clear(); }

  private:
    std::set<std::string, std::less<>> held_;
};

}  // namespace cr
