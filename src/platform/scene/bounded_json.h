#pragma once
// Parses JSON from untrusted content within SceneLimits: nesting depth, entries per array or
// object, total value count. A first pass only counts (it builds nothing), so a file beyond the
// limits is refused before any large structure is allocated. Duplicate keys in one JSON object
// are refused too: the last one would silently win otherwise.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/scene/scene_limits.h"

namespace cr {

struct JsonFailure {
    std::string pointer;  // where a limit was crossed (empty for syntax errors)
    std::string message;  // syntax errors name the line and column
};

// True with `out` filled, or false with `failure` filled.
bool parseBoundedJson(std::string_view text, const SceneLimits& limits, nlohmann::json& out,
                      JsonFailure& failure);

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by '?', so
// that it can go into messages, logs and the trace.
std::string validUtf8(std::string_view text);

// Escapes one JSON path part: "~" becomes "~0" and "/" becomes "~1".
std::string escapePointerPart(std::string_view part);

}  // namespace cr
