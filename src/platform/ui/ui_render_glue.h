#pragma once
// The one place the user interface meets the RenderSystem: the drawable's size, and painting a
// draw list with the render system's renderer, fonts and sprites.
#include <glm/vec2.hpp>

#include "platform/ui/ui_draw.h"

namespace cr {

class RenderSystem;

glm::vec2 uiDrawableSize(RenderSystem& renderSystem);
void paintUiWith(RenderSystem& renderSystem, const UiDrawList& list);

}  // namespace cr
