#pragma once
// Where a JSON text breaks, for messages about damaged files.
#include <string>
#include <string_view>

namespace cr {

// The first syntax error in `text`: "parse error at line 14, column 12: ...", with bytes that
// are not printable ASCII shown as '?' so the message is safe for logs. "syntax error" when the
// parser gives no details; empty when the text parses.
std::string jsonSyntaxError(std::string_view text);

}  // namespace cr
