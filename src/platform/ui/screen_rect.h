#pragma once
// Where a user-interface object sits on the screen ("ScreenRect"): anchors in its parent's
// rectangle, a pivot, and an offset and size in reference pixels of the 1280 x 720 reference
// screen (see ui_layout.h for the coordinates and the scaling).
//
// The parent rectangle is the parent object's ScreenRect; when the parent has none (or the object
// is a root, or sits right under a Canvas) it is the whole screen. An object with UI widgets but
// no ScreenRect covers the whole screen.
#include <utility>

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/ui/ui_layout.h"

namespace cr {

class ScreenRect : public Component {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f};
    // Whether its widgets (panel, picture, button, stick) catch the pointer; false lets presses
    // through to what lies below.
    bool blocksPointer = true;

    RectPlacement placement() const { return {anchorMin, anchorMax, pivot, offset, size}; }
    // Moves it to the mirror place across its parent's vertical centre line (left-handed
    // controls): anchors, pivot and offset turn over left to right; the size stays.
    void mirrorLeftToRight() {
        anchorMin.x = 1.0f - anchorMin.x;
        anchorMax.x = 1.0f - anchorMax.x;
        std::swap(anchorMin.x, anchorMax.x);
        pivot.x = 1.0f - pivot.x;
        offset.x = -offset.x;
    }

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
