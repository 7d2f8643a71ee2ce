#pragma once
// The game application: reads the command line, sets up the engine's systems, loads the first
// scene and runs the frame loop, in a window or headless.
#include <functional>
#include <string>
#include <vector>

namespace cr {

class UiSystem;
class World;

// What the game adds to the engine's run without the engine knowing the game's types: its own
// command-line help, a start step and a say in the exit status.
struct GameHooks {
    // Lines appended to --help.
    std::string usage;
    // Runs once the engine's systems are installed, before the first scene loads. It may add
    // systems and name the first scene; false with a message ends the run with status 2.
    std::function<bool(World&, UiSystem&, std::string& firstScene, std::string& error)> start;
    // Asked after the frame loop of a run that did not fail otherwise: the status to return.
    std::function<int()> exitStatus;
    // For the game's own process: once the world is gone, end the process at once instead of
    // returning, skipping the GL driver's teardown. Leak-checking builds return as usual.
    bool endProcessAtExit = false;
};

// Returns the process exit status: 0 on success, 1 when the run failed (a scene that does not
// load, a failed script, content problems), 2 for bad arguments; `hooks.exitStatus` may give
// another.
int runApplication(const std::vector<std::string>& args, const GameHooks& hooks = {});

}  // namespace cr
