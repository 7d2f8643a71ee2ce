/*
 * Computes the scale from reference to screen pixels, and places a rectangle inside its parent
 * with that scale.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace cr {

float uiScale(glm::vec2 screen, UiScaleMode mode) {
    constexpr float kSmallest = 1e-3f;  // a zero-sized window must not zero every widget out
    const float byHeight = screen.y / kReferenceScreen.y;
    const float byWidth = screen.x / kReferenceScreen.x;
    // A 1280 x 1440 screen gives 1 by width and 2 by height, so Fit takes 1 and Height takes 2.
    const float scale = mode == UiScaleMode::Height ? byHeight : std::min(byWidth, byHeight);
    return std::isfinite(scale) ? std::max(scale, kSmallest) : 1.0f;
}

UiRect placeRect(const UiRect& parent, const RectPlacement& p, float scale) {
    const glm::vec2 parentSize = parent.size();
    const glm::vec2 spanMin = parent.min + p.anchorMin * parentSize;
    const glm::vec2 spanMax = parent.min + p.anchorMax * parentSize;
    // A negative p.size insets a stretched rectangle: a span of 200 with -40 at scale 1 leaves
    // 160. The clamp stops it from turning inside out.
    const glm::vec2 size = glm::max(spanMax - spanMin + p.size * scale, glm::vec2(0.0f));
    const glm::vec2 pivotAt = spanMin + (spanMax - spanMin) * p.pivot + p.offset * scale;
    UiRect r;
    r.min = pivotAt - p.pivot * size;
    r.max = r.min + size;
    return r;
}

}  // namespace cr
