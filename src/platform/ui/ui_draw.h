#pragma once
// What the user interface draws in one frame, in drawing order (later on top): plain or sprite
// rectangles and texts, in screen pixels. Built without any renderer, so the look can be checked
// headless; the UiSystem hands it to the renderer when there is one.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/ref.h"
#include "platform/ui/ui_layout.h"

namespace cr {

class Entity;

struct UiDrawCommand {
    enum class Kind { Rect, Text };
    Kind kind = Kind::Rect;
    Ref<Entity> object;  // the widget's object
    UiRect rect;
    glm::vec4 colour{1.0f};
    // Rect: a sprite asset stretched over the rectangle (empty: plain colour), rounded corners.
    std::string sprite;
    float cornerRadius = 0.0f;  // pixels
    // Text: the block of lines centred vertically in `rect`, aligned 0 left, 1 centre, 2 right.
    std::string text;
    std::string font;  // font asset; empty: the default font
    float pixelSize = 0.0f;
    int align = 1;
};

using UiDrawList = std::vector<UiDrawCommand>;

// The colour a button's graphic shows in each state.
enum class ButtonLook { Normal, Pressed, Disabled };
glm::vec4 buttonColour(glm::vec4 base, ButtonLook look);

}  // namespace cr
