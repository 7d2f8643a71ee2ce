#pragma once
// What the game asks of the device it runs on: the screen's sleep setting, opening an external
// link, and the application's data folder. The app installs a DeviceServices system; without one
// (tests) these calls fall back to safe defaults.
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/world_system.h"

namespace cr {

class World;

// -1: the screen never dims or locks while the game runs.
void setScreenSleepTimeout(World& world, int seconds);
int screenSleepTimeout(World& world);
// Hands `url` to the operating system (in a window); in headless runs only traces and logs it.
// Only links that isOpenableLink accepts are handed on; any other is refused with a log line.
void openExternalLink(World& world, const std::string& url);
// An https link with a host and no spaces or control characters (and, on a phone, a link of its
// app store's own scheme). Other schemes could start programs or open local files.
bool isOpenableLink(std::string_view url);
// The application's data folder: the folder "data" inside the per-user folder.
std::string dataFolderPath(World& world);

class DeviceServices : public WorldSystem {
  public:
    std::string userFolder;  // the per-user folder (--data-dir)
    bool headless = true;
    int sleepTimeout = 0;
    // Opens a link in a window; unset in headless runs.
    std::function<void(const std::string&)> openUrl;
};

}  // namespace cr
