/*
 * Keeps the window's fullscreen state in one stored preference, 1 for fullscreen and 0 for
 * windowed, written only after setFullscreen() reports success.
 */
#include "platform/app/window_settings.h"

#include "platform/render/display.h"

namespace cr {

void restoreFullscreen(const Preferences& prefs, render::Display& display) {
    if (prefs.get(kFullscreenPreference) == 1) display.setFullscreen(true);
}

void toggleFullscreen(Preferences& prefs, render::Display& display) {
    const bool on = !display.isFullscreen();
    if (display.setFullscreen(on)) prefs.set(kFullscreenPreference, on ? 1 : 0);
}

}  // namespace cr
