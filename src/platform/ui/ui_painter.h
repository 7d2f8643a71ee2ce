#pragma once
// Hands a UI draw list to the renderer's 2D overlay.
#include <functional>
#include <string_view>

#include "platform/render/handle.h"
#include "platform/ui/ui_draw.h"

namespace cr {

namespace render {
class Renderer;
}

struct UiPaintAssets {
    // The font for a font asset name (empty: the default font); an invalid id skips the text.
    std::function<render::FontId(std::string_view)> font;
    // The texture for a sprite asset name; an invalid id draws the plain colour.
    std::function<render::TextureId(std::string_view)> sprite;
};

void paintUi(render::Renderer& renderer, const UiDrawList& list, const UiPaintAssets& assets);

}  // namespace cr
