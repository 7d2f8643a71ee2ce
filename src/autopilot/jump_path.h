#pragma once
// The two ways a rider can ask for a jump: the input button "Jump" (keyboard, script) or the
// on-screen jump button touched through the pointer.
#include <optional>
#include <string_view>

namespace autopilot {

enum class JumpPath { Key, Touch };

inline std::optional<JumpPath> parseJumpPath(std::string_view text) {
    if (text == "key") return JumpPath::Key;
    if (text == "touch") return JumpPath::Touch;
    return std::nullopt;
}

inline const char* jumpPathName(JumpPath path) {
    return path == JumpPath::Key ? "key" : "touch";
}

}  // namespace autopilot
