#include "platform/app/device.h"

#include <filesystem>
#include <system_error>

#include "platform/core/world.h"

namespace cr {

void setScreenSleepTimeout(World& world, int seconds) {
    if (auto* d = world.system<DeviceServices>()) d->sleepTimeout = seconds;
}

int screenSleepTimeout(World& world) {
    auto* d = world.system<DeviceServices>();
    return d ? d->sleepTimeout : 0;
}

void openExternalLink(World& world, const std::string& url) {
    world.trace().write("url", {{"value", url}});
    auto* d = world.system<DeviceServices>();
    if (d && d->openUrl) {
        d->openUrl(url);
    } else {
        world.log("open link: " + url);
    }
}

std::string dataFolderPath(World& world) {
    auto* d = world.system<DeviceServices>();
    const std::string base = d && !d->userFolder.empty() ? d->userFolder : std::string(".");
    const std::string folder = base + "/data";
    // The folder exists, as a platform's data folder does, so paths through it resolve. A folder
    // that cannot be made is left to the writer to report.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace cr
