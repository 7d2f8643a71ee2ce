/*
 * Walks the draw list in order, so later commands land on top, and turns each one into a rectangle
 * or text call on the renderer. Font and sprite names are resolved through the callbacks in
 * UiPaintAssets, either of which may be unset.
 */
#include "platform/ui/ui_painter.h"

#include "platform/render/renderer.h"

namespace cr {

namespace {

render::TextAlign textAlign(int align) {
    return align <= 0   ? render::TextAlign::Left
           : align == 1 ? render::TextAlign::Centre
                        : render::TextAlign::Right;
}

void paintText(render::Renderer& renderer, const UiDrawCommand& c, const UiPaintAssets& assets) {
    render::TextStyle style;
    style.font = assets.font ? assets.font(c.font) : render::FontId{};
    // Checked before measuring, so text without a valid font, characters or a positive size costs
    // no renderer call.
    if (!style.font.valid() || c.text.empty() || !(c.pixelSize > 0.0f)) return;
    style.pixelSize = c.pixelSize;
    style.colour = c.colour;
    style.align = textAlign(c.align);
    const glm::vec2 extent = renderer.measureText(c.text, style);
    // The x passed on is the edge or centre of the rectangle that matches the alignment.
    const float x = style.align == render::TextAlign::Left     ? c.rect.min.x
                    : style.align == render::TextAlign::Centre ? c.rect.centre().x
                                                               : c.rect.max.x;
    // Going up half the measured height centres the whole block: in a rectangle from y 100 to 200,
    // a block 40 high is drawn at 130.
    renderer.drawText(c.text, {x, c.rect.centre().y - extent.y * 0.5f}, style);
}

}  // namespace

void paintUi(render::Renderer& renderer, const UiDrawList& list, const UiPaintAssets& assets) {
    for (const UiDrawCommand& c : list) {
        if (c.kind == UiDrawCommand::Kind::Text) {
            paintText(renderer, c, assets);
            continue;
        }
        render::OverlayRect r;
        r.position = c.rect.min;
        r.size = c.rect.size();
        r.colour = c.colour;
        r.cornerRadius = c.cornerRadius;
        // With no sprite name or no callback, the texture keeps its default value.
        if (!c.sprite.empty() && assets.sprite) r.texture = assets.sprite(c.sprite);
        renderer.drawRect(r);
    }
}

}  // namespace cr
