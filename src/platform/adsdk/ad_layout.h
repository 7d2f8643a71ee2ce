#pragma once
// Where the test ads sit on the screen, in drawable pixels (origin top-left, y down). Sizes are
// given for a 1280x720 reference screen and scaled with the screen, so the drawing and the close
// button's hit test share one layout and need no renderer.
#include <glm/vec2.hpp>

#include "platform/adsdk/ad_sdk.h"
#include "platform/core/safe_area.h"

namespace cr::adsdk {

struct ScreenBox {
    glm::vec2 position{0.0f};  // top-left corner
    glm::vec2 size{0.0f};
    bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }
    bool contains(glm::vec2 point) const;
};

// Reference pixels to screen pixels: the smaller of the two axis ratios, so nothing leaves the
// screen. 0 for an empty screen.
float layoutScale(glm::ivec2 screen);

// The banner strip: as wide as the safe area at its top or bottom, a 320x50 reference box in its
// corners and its centre, scaled to the safe area. Empty for an empty screen or safe area.
ScreenBox bannerBox(BannerAnchor anchor, glm::ivec2 screen, const SafeArea& safe = {});

// The close button of a full-screen ad: a square in the top-right corner.
ScreenBox closeButtonBox(glm::ivec2 screen);

}  // namespace cr::adsdk
