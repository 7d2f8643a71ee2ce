#pragma once
// Input scripts: timed input, one command a line, applied at the first frame whose unscaled time
// is at or after the command's time.
//
//   # comment
//   at 0.5 click PlayButton
//   at 1.0 stick CharacterMove 0 1
//   at 2.0 press Jump
//   at 2.1 release Jump
//   at 3.0 tap Jump
//   at 4.0 key k
//   at 9.0 quit
#include <string>
#include <vector>

namespace cr {

struct ScriptCommand {
    enum class Kind { Click, Stick, Press, Release, Tap, Key, Quit };
    double at = 0.0;
    Kind kind = Kind::Quit;
    std::string target;  // object, stick, button or key name
    float horizontal = 0.0f;
    float vertical = 0.0f;
    int line = 0;
};

struct InputScript {
    std::vector<ScriptCommand> commands;  // sorted by time, stable for equal times
};

// Parses a whole script. On the first malformed line returns false with "line N: what is wrong".
bool parseInputScript(const std::string& text, InputScript& out, std::string& error);
bool loadInputScript(const std::string& path, InputScript& out, std::string& error);

}  // namespace cr
