#pragma once
// The game application: reads the command line, sets up the engine's systems, loads the first
// scene and runs the frame loop, in a window or headless.
#include <string>
#include <vector>

namespace cr {

// Returns the process exit status: 0 on success, 1 when the run failed (a scene that does not
// load, a failed script, content problems), 2 for bad arguments.
int runApplication(const std::vector<std::string>& args);

}  // namespace cr
