#pragma once
// Keeps user-interface texts valid UTF-8: the trace and the text drawer both need it.
#include <string>
#include <string_view>

namespace cr {

bool isValidUtf8(std::string_view text);
// The text with every byte that does not start a well-formed sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

}  // namespace cr
