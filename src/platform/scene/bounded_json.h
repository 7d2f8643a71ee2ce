#pragma once
// Parses JSON from untrusted content within SceneLimits: nesting depth, entries per array or
// object, total value count. One pass counts while it builds and stops at the first limit
// crossed, so no more than the limits allow is ever allocated. Duplicate keys in one JSON object
// are refused too: the last one would silently win otherwise.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/scene/scene_limits.h"

namespace cr {

struct JsonFailure {
    std::string pointer;  // where a limit was crossed (empty for syntax errors)
    std::string message;  // syntax errors name the line and column
};

// True with `out` filled, or false with `failure` filled. With `valueCount` the value limit is
// shared by several files: it holds the values of the files read before and gains this file's.
bool parseBoundedJson(std::string_view text, const SceneLimits& limits, nlohmann::json& out,
                      JsonFailure& failure, std::size_t* valueCount = nullptr);

// Empties a document that parseBoundedJson made, from the leaves up. The library's own
// destructor moves the members of every array and object to a heap stack before freeing them,
// to bound its recursion; a document within the limits is nested shallowly enough to free
// directly, which a large scene does in about half the work.
void releaseDocument(nlohmann::json& document);

// Reads a whole regular file of at most `maxBytes`. False with a message naming `what` ("the
// scene") or the size limit.
bool readBoundedFile(const std::filesystem::path& path, const std::string& what,
                     std::size_t maxBytes, std::string& text, std::string& error);

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by '?', so
// that it can go into messages, logs and the trace.
std::string validUtf8(std::string_view text);

// Escapes one JSON path part: "~" becomes "~0" and "/" becomes "~1".
std::string escapePointerPart(std::string_view part);

}  // namespace cr
