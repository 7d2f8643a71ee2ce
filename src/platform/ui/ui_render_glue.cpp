#include "platform/ui/ui_render_glue.h"

#include <string>

#include "platform/render/render_system.h"
#include "platform/ui/ui_painter.h"

namespace cr {

namespace {
// Labels without a font of their own use the font the game ships (content/fonts/).
constexpr const char* kDefaultFont = "DejaVuSans";
}  // namespace

glm::vec2 uiDrawableSize(RenderSystem& renderSystem) {
    return glm::vec2(renderSystem.drawableSize());
}

void paintUiWith(RenderSystem& renderSystem, const UiDrawList& list) {
    if (list.empty()) return;
    UiPaintAssets assets;
    assets.font = [&renderSystem](std::string_view name) {
        return renderSystem.font(name.empty() ? std::string(kDefaultFont) : std::string(name));
    };
    assets.sprite = [&renderSystem](std::string_view name) {
        return renderSystem.sprite(std::string(name));
    };
    paintUi(renderSystem.renderer(), list, assets);
}

}  // namespace cr
