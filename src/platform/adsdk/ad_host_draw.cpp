// The ad host's drawing: the test ads stand in for what a real SDK would draw on a phone. Built
// only together with the render area.
#include <string>

#include "platform/adsdk/ad_host.h"
#include "platform/adsdk/ad_layout.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"

namespace cr {

namespace {

const glm::vec4 kInterstitialColour{0.05f, 0.33f, 0.45f, 1.0f};
const glm::vec4 kRewardedColour{0.36f, 0.13f, 0.50f, 1.0f};
const glm::vec4 kMarkColour{1.0f, 0.84f, 0.10f, 1.0f};  // border and banner: test-ad yellow
const glm::vec4 kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kDarkText{0.10f, 0.10f, 0.10f, 1.0f};
const glm::vec4 kCloseBack{0.0f, 0.0f, 0.0f, 0.65f};

void fill(render::Renderer& r, glm::vec2 position, glm::vec2 size, glm::vec4 colour,
          float radius = 0.0f) {
    render::OverlayRect rect;
    rect.position = position;
    rect.size = size;
    rect.colour = colour;
    rect.cornerRadius = radius;
    r.drawRect(rect);
}

void text(render::Renderer& r, render::FontId font, const std::string& line, glm::vec2 anchor,
          float pixelSize, glm::vec4 colour) {
    if (!font.valid()) return;
    render::TextStyle style;
    style.font = font;
    style.pixelSize = pixelSize;
    style.colour = colour;
    style.align = render::TextAlign::Centre;
    r.drawText(line, anchor, style);
}

// Two diagonals of small squares: the "X" stays visible even with no font at all.
void drawCross(render::Renderer& r, const adsdk::ScreenBox& box, glm::vec4 colour) {
    constexpr int kDots = 9;
    // For a 72-pixel box the inset is 18, the span 36 and each square 6.48 wide. Nine squares are
    // then 4.5 pixels apart, less than their own width, so they overlap into unbroken strokes.
    const float inset = box.size.x * 0.25f;
    const float span = box.size.x - 2.0f * inset;
    const float dot = box.size.x * 0.09f;
    for (int i = 0; i < kDots; ++i) {
        const float t = static_cast<float>(i) / (kDots - 1);
        // Taking off half a square centres it on its point of the diagonal. Both axes use the
        // box's width, so the cross only fits a square box, which is what closeButtonBox returns.
        const float a = inset + t * span - dot * 0.5f;
        const float b = inset + (1.0f - t) * span - dot * 0.5f;
        fill(r, box.position + glm::vec2(a, a), glm::vec2(dot), colour);
        fill(r, box.position + glm::vec2(a, b), glm::vec2(dot), colour);
    }
}

// Any format but Rewarded gets the interstitial's title.
const char* formatTitle(adsdk::AdFormat format) {
    return format == adsdk::AdFormat::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

// Tries the font given through setFont first, then the one loaded earlier for this renderer, and
// only then reads the file. An id the renderer no longer knows counts as missing in both cases.
render::FontId AdHost::fontFor(render::Renderer& renderer) {
    if (font_.valid() && renderer.font(font_)) return font_;
    if (loadedFor_ == &renderer && (!loadedFont_.valid() || renderer.font(loadedFont_))) {
        return loadedFont_;  // loaded before (or tried and failed: not retried every frame)
    }
    // Noted before the load, so a failed attempt is remembered as well and the warning below is
    // logged once rather than on every frame.
    loadedFor_ = &renderer;
    const std::string path = (contentFolder() / "fonts" / "DejaVuSans.ttf").string();
    std::string error;
    auto loaded = render::Font::loadWithFallback(path, &error);
    loadedFont_ = loaded ? renderer.createFont(std::move(*loaded)) : render::FontId{};
    // Depends on the error text, not on the result, so a message is logged even when a font did
    // come back.
    if (!error.empty()) world_.log("warning: ads: font for the test ads: " + error);
    return loadedFont_;
}

void AdHost::drawFullscreen(render::Renderer& renderer, glm::ivec2 screenPixels) {
    const auto ad = network_.fullscreenAdOpen();
    const float scale = adsdk::layoutScale(screenPixels);
    if (!ad || scale <= 0.0f) return;
    // Remembers the size this frame is drawn at, so the close button is hit-tested where the
    // player sees it.
    setScreenSize(screenPixels);
    const glm::vec2 screen(screenPixels);
    const render::FontId font = fontFor(renderer);

    // The ad's own background inside a yellow frame, so it cannot pass for part of the game.
    const float border = 10.0f * scale;
    fill(renderer, {0.0f, 0.0f}, screen, kMarkColour);
    // The position moves in by one border and the size shrinks by two, leaving an even frame:
    // 1260x700 inside 1280x720.
    fill(renderer, glm::vec2(border), screen - 2.0f * border,
         ad->format == adsdk::AdFormat::Rewarded ? kRewardedColour : kInterstitialColour);

    const float centreX = screen.x * 0.5f;
    // Heights are fractions of the window, while text sizes follow the layout scale. In a
    // 1280x1440 window the scale stays 1, so the title keeps its 140 pixels but moves down from
    // 201.6 to 403.2.
    text(renderer, font, "TEST AD", {centreX, screen.y * 0.28f}, 140.0f * scale, kMarkColour);
    text(renderer, font, formatTitle(ad->format), {centreX, screen.y * 0.55f}, 44.0f * scale,
         kTextColour);
    text(renderer, font, "ad unit " + ad->adUnitId, {centreX, screen.y * 0.64f}, 28.0f * scale,
         kTextColour);
    text(renderer, font, "Press Esc or tap X to close", {centreX, screen.y * 0.82f}, 24.0f * scale,
         kTextColour);

    const adsdk::ScreenBox close = adsdk::closeButtonBox(screenPixels);
    fill(renderer, close.position, close.size, kCloseBack, 8.0f * scale);
    drawCross(renderer, close, kTextColour);
}

void AdHost::drawBanner(render::Renderer& renderer, glm::ivec2 screenPixels) {
    const auto banner = network_.bannerState();
    if (!banner || !banner->loaded || !banner->visible) return;
    const adsdk::ScreenBox box = adsdk::bannerBox(banner->anchor, screenPixels, safeArea_);
    if (box.empty()) return;
    setScreenSize(screenPixels);
    fill(renderer, box.position, box.size, kMarkColour);
    // Half the strip's height leaves a quarter of it above the text and a quarter below: a
    // 50-pixel strip gets 25-pixel text starting 12.5 pixels down.
    const float pixelSize = box.size.y * 0.5f;
    text(renderer, fontFor(renderer), "Test banner",
         {box.position.x + box.size.x * 0.5f, box.position.y + (box.size.y - pixelSize) * 0.5f},
         pixelSize, kDarkText);
}

}  // namespace cr
