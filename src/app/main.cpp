// Clearround: a single-player 3D show-jumping game.
#include <cstdio>

#include "app/game_options.h"
#include "autopilot/autopilot.h"
#include "frontend/level_selection.h"
#include "platform/app/application.h"
#include "platform/app/device.h"
#include "platform/core/world.h"
#include "state/settings.h"
#include "state/static_variables.h"

namespace {

// The development start: the shared state as the animal and level selections leave it, then the
// play scene. The stored unlock progress is neither read nor written here.
bool startInLevel(cr::World& world, const game::GameOptions& options, std::string& firstScene,
                  std::string& error) {
    const cr::SceneDef* play = world.sceneList().byIndex(game::levelSelection::kPlaySceneIndex);
    if (!play) {
        error = "--level: the build list has no play scene";
        return false;
    }
    game::StaticVariables::PlayerID = options.animal.value_or(1);
    game::StaticVariables::levelId = *options.level;
    firstScene = play->name;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    game::GameOptions options;
    std::string error;
    if (!game::takeGameOptions(args, options, error)) {
        std::fprintf(stderr, "clearround: %s\n", error.c_str());
        return 2;
    }

    autopilot::Autopilot* pilot = nullptr;
    bool headless = false;
    cr::GameHooks hooks;
    hooks.usage = game::gameUsage();
    hooks.endProcessAtExit = true;
    hooks.start = [&](cr::World& world, cr::UiSystem& ui, std::string& firstScene,
                      std::string& why) {
        if (options.level && !startInLevel(world, options, firstScene, why)) return false;
        // The player's volumes and stick sensitivity, before the first scene makes a sound.
        game::applySettings(world);
        const auto* device = world.system<cr::DeviceServices>();
        headless = device && device->headless;
        if (options.autopilot)
            pilot = &world.addSystem(
                std::make_unique<autopilot::Autopilot>(*options.autopilot, ui, headless));
        return true;
    };
    hooks.exitStatus = [&] {
        if (!pilot) return 0;
        if (pilot->won()) return *pilot->won() ? 0 : 1;
        if (!headless) return 0;
        std::fputs("clearround: the autopilot's ride did not end\n", stderr);
        return 1;
    };
    return cr::runApplication(args, hooks);
}
