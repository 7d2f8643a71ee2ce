/*
 * Ties the ad host to the UI layout: the UI calls back with a screen size and gets the banner's
 * rectangle, or nothing while the box is empty.
 */
#include "platform/app/banner_space.h"

#include <cmath>

#include "platform/adsdk/ad_host.h"
#include "platform/ui/ui_system.h"

namespace cr {

void keepBannerClear(UiSystem& ui, AdHost& ads) {
    // The callback keeps `ads` by reference, so the host must outlive the callback's use by the
    // UI.
    ui.setKeepClear([&ads](glm::vec2 screen) -> std::optional<UiRect> {
        const glm::ivec2 pixels(static_cast<int>(std::lround(screen.x)),
                                static_cast<int>(std::lround(screen.y)));
        const adsdk::ScreenBox box = ads.bannerSpace(pixels);
        if (box.empty()) return std::nullopt;
        return UiRect{box.position, box.position + box.size};
    });
}

}  // namespace cr
