#include "frontend/screen_shot.h"

#include "platform/app/device.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/render/screen_capture.h"

namespace game {

namespace {
const cr::ComponentDeclaration<ScreenShot> kDeclaration("ScreenShot", [](auto&) {});
}  // namespace

void ScreenShot::onFrame() {
    if (world().controls().keyWentDown("k")) startRoutine(ScreenshotEncode());
}

cr::Routine ScreenShot::ScreenshotEncode() {
    // 1. The frame must be complete.
    co_await cr::waitEndOfFrame();

    // 2. The whole screen, as rendered.
    cr::render::RgbImage image;
    std::string error;
    const cr::ScreenSize size = cr::screenSize(world());
    const bool captured = cr::readScreen(world(), 0, 0, size.width, size.height, image, error);

    // 3. One frame later, 4. encoded.
    co_await cr::waitNextFrame();
    if (!captured) {
        world().log("screenshot failed: " + error);
        co_return;
    }
    const auto png = cr::render::encodePng(image, &error);
    if (!png) {
        world().log("screenshot failed: " + error);
        co_return;
    }

    // 5. Written to the data folder's parent under the next number whose file does not exist
    // yet: the numbering starts at 0 with every scene, and an earlier picture (of this run or an
    // earlier one) is never replaced. A failed write ends the capture here, with the number
    // unchanged so the next press tries the same name again.
    const std::string folder = cr::dataFolderPath(world());
    auto pathFor = [&folder](int number) {
        return folder + "/../testscreen-" + std::to_string(number) + ".png";
    };
    while (cr::screenFileExists(pathFor(count)))
        count += 1;
    const std::string path = pathFor(count);
    if (!cr::saveScreenFile(world(), path, *png, error)) {
        world().log("screenshot failed: " + error);
        co_return;
    }

    // 6-8.
    count += 1;
    image = {};
    world().log(path);
}

}  // namespace game
