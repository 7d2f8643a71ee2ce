#pragma once
// Settings of the desktop window that last between runs, kept in the stored preferences: F11
// fullscreen is remembered, and the next run opens the way the last one was left.
#include "platform/core/preferences.h"

namespace cr {
namespace render {
class Display;
}

inline constexpr const char* kFullscreenPreference = "WindowFullscreen";

// Puts the window in fullscreen when the last run left it so.
void restoreFullscreen(const Preferences& prefs, render::Display& display);
// F11: switches between windowed and fullscreen and remembers the choice (a switch the window
// system refused is not remembered).
void toggleFullscreen(Preferences& prefs, render::Display& display);

}  // namespace cr
