#pragma once
// Moving the menu focus with a d-pad: from the focused button to the nearest button that lies in
// the pressed direction. "Nearest" weighs sideways distance three times as much as distance along
// the direction, so a press goes to the button straight ahead rather than a closer one off to
// the side. Nothing ahead: the focus stays.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/ui_layout.h"

namespace cr {

// The index into `buttons` to focus next, or -1 for none. With no focus yet (`current` -1 or out
// of range) the first press picks the button nearest the top-left corner of the screen, whatever
// the direction. `direction` is one of the four unit steps, y down as on the screen.
int nextFocus(const std::vector<UiRect>& buttons, int current, glm::vec2 direction);

}  // namespace cr
