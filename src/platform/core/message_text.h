#pragma once
// Names from files and the command line, made safe to show in one line of a message.
#include <cstddef>
#include <string>
#include <string_view>

namespace cr {

// `text` in double quotes with control characters, quotes and backslashes escaped (a NUL shows
// as \x00 instead of ending the message) and anything past `maxBytes` cut off and counted, so a
// huge name cannot flood the log: "aaaa" (+9999996 more bytes, not shown).
std::string quotedForMessage(std::string_view text, std::size_t maxBytes = 80);

}  // namespace cr
