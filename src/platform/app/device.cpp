/*
 * Free functions that look up the world's DeviceServices on each call and work through it, with a
 * fallback when none is installed: the sleep setting is dropped, a link is just logged, and the
 * data folder lands under the working folder. A link must pass isOpenableLink before it is traced
 * or handed on.
 */
#include "platform/app/device.h"

#include <filesystem>
#include <system_error>

#include "platform/core/message_text.h"
#include "platform/core/world.h"

namespace cr {

void setScreenSleepTimeout(World& world, int seconds) {
    if (auto* d = world.system<DeviceServices>()) d->sleepTimeout = seconds;
}

int screenSleepTimeout(World& world) {
    auto* d = world.system<DeviceServices>();
    return d ? d->sleepTimeout : 0;
}

bool isOpenableLink(std::string_view url) {
    auto hasScheme = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != scheme[i]) return false;
        }
        return true;
    };
#ifdef __ANDROID__
    const bool storeLink = hasScheme("market://");
#else
    const bool storeLink = false;
#endif
    if (!hasScheme("https://") && !storeLink) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could compare as negative and be
        // refused as control characters.
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    const std::size_t hostStart = url.find("://") + 3;
    return hostStart < url.size() && url[hostStart] != '/';
}

void openExternalLink(World& world, const std::string& url) {
    if (!isOpenableLink(url)) {
        world.log("warning: open link: refused " + quotedForMessage(url) +
                  ": only https links are opened");
        return;
    }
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
