#pragma once
// Screen-space layout of the user interface.
//
// Coordinates are screen pixels with the origin at the top-left and y down, the same as pointer
// events and the renderer's 2D overlay. Layouts are authored for a reference screen of 1280 x 720
// and scaled to the real one by one factor:
//   Fit     the smaller of width / 1280 and height / 720, so the whole reference layout always
//           fits (the default: nothing leaves a narrow or a wide screen);
//   Height  height / 720, so widgets keep their size relative to the screen height whatever the
//           aspect (wider screens just have more room at the sides).
// Anchors stretch with the parent, so a widget anchored to a corner stays in that corner.
#include <glm/vec2.hpp>

namespace cr {

inline constexpr glm::vec2 kReferenceScreen{1280.0f, 720.0f};

enum class UiScaleMode { Fit, Height };

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    // Half-open on the far edges, so two touching widgets never both contain a point.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Where a rectangle sits inside its parent.
struct RectPlacement {
    glm::vec2 anchorMin{0.5f};  // 0..1 of the parent; (0, 0) is its top-left corner
    glm::vec2 anchorMax{0.5f};  // equal to anchorMin: a fixed-size box at that point
    glm::vec2 pivot{0.5f};      // 0..1 of the rectangle itself: the point `offset` places
    glm::vec2 offset{0.0f};     // reference pixels from the anchor point to the pivot
    glm::vec2 size{100.0f};     // reference pixels added to the anchors' span
};

// Reference pixels to screen pixels for a screen of `screen` pixels. Never zero or negative.
float uiScale(glm::vec2 screen, UiScaleMode mode);

// The rectangle `p` gives inside `parent`, with reference pixels scaled by `scale`:
//   the anchors span from parent.min + anchorMin * parentSize to parent.min + anchorMax *
//   parentSize, the size is that span plus size * scale, and the pivot sits at the span's pivot
//   point plus offset * scale.
UiRect placeRect(const UiRect& parent, const RectPlacement& p, float scale);

}  // namespace cr
