#pragma once
// The game's own command-line options: a development start straight into a level, and the
// autopilot. The engine parses the rest.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/jump_path.h"

namespace game {

struct GameOptions {
    std::optional<int> level;   // --level N: straight to the play scene with level N
    std::optional<int> animal;  // --animal K: riding animal K (with --level)
    std::optional<autopilot::JumpPath> autopilot;
};

// Takes the game's options out of `args`, leaving the engine's in place. On a bad value returns
// false with a message (the app exits with status 2).
bool takeGameOptions(std::vector<std::string>& args, GameOptions& out, std::string& error);

std::string gameUsage();

}  // namespace game
