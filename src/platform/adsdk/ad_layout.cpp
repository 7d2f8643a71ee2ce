/*
 * Computes the rectangles of the banner and the close button from the screen size alone, with no
 * state kept between calls. Both scale fixed reference sizes by the smaller axis ratio, the banner
 * within the safe area and the close button within the whole screen. A screen without area gives
 * an empty box, which contains no point.
 */
#include "platform/adsdk/ad_layout.h"

#include <algorithm>

namespace cr::adsdk {

namespace {
constexpr glm::vec2 kReference{1280.0f, 720.0f};
constexpr glm::vec2 kCornerBanner{320.0f, 50.0f};
constexpr float kStripHeight = 50.0f;
constexpr float kCloseSide = 72.0f;
constexpr float kCloseMargin = 20.0f;
}  // namespace

// The right and bottom edges are outside: a box from 0 with width 10 holds 0 but not 10.
bool ScreenBox::contains(glm::vec2 point) const {
    return !empty() && point.x >= position.x && point.y >= position.y &&
           point.x < position.x + size.x && point.y < position.y + size.y;
}

// A 1920x720 screen has ratios 1.5 and 1, so the scale is 1.
float layoutScale(glm::ivec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return 0.0f;
    return std::min(static_cast<float>(screen.x) / kReference.x,
                    static_cast<float>(screen.y) / kReference.y);
}

ScreenBox bannerBox(BannerAnchor anchor, glm::ivec2 screen, const SafeArea& safe) {
    const glm::vec2 origin = safe.min(glm::vec2(screen));
    const glm::vec2 full = safe.max(glm::vec2(screen)) - origin;
    const float scale = std::min(full.x / kReference.x, full.y / kReference.y);
    // Written as a negation so that a NaN scale also ends here.
    if (!(scale > 0.0f)) return {};
    const auto at = [&](glm::vec2 position, glm::vec2 size) {
        return ScreenBox{origin + position, size};
    };
    if (anchor == BannerAnchor::Top || anchor == BannerAnchor::Bottom) {
        const glm::vec2 size(full.x, kStripHeight * scale);
        return at({0.0f, anchor == BannerAnchor::Top ? 0.0f : full.y - size.y}, size);
    }
    const glm::vec2 size = kCornerBanner * scale;
    const glm::vec2 far = full - size;  // the right and bottom edges
    switch (anchor) {
        case BannerAnchor::TopLeft:
            return at({0.0f, 0.0f}, size);
        case BannerAnchor::TopRight:
            return at({far.x, 0.0f}, size);
        case BannerAnchor::BottomLeft:
            return at({0.0f, far.y}, size);
        case BannerAnchor::BottomRight:
            return at(far, size);
        default:  // the centre (and any value out of range)
            // At 1280x720 with no cut-outs, far is (960, 670) and the box starts at (480, 335).
            return at(far * 0.5f, size);
    }
}

ScreenBox closeButtonBox(glm::ivec2 screen) {
    const float scale = layoutScale(screen);
    if (scale <= 0.0f) return {};
    const float side = kCloseSide * scale;
    const float margin = kCloseMargin * scale;
    // At 1280x720 the square starts at x = 1280 - 20 - 72 = 1188, y = 20.
    return {{static_cast<float>(screen.x) - margin - side, margin}, {side, side}};
}

}  // namespace cr::adsdk
