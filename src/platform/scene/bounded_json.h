#pragma once
// Parses JSON from untrusted content within SceneLimits: nesting depth, entries per array or
// object, total value count. One pass counts while it builds and stops at the first limit
// crossed, so no more than the limits allow is ever allocated. Duplicate keys in one JSON object
// are refused too: the last one would silently win otherwise.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_limits.h"

namespace cr {

struct JsonFailure {
    std::string pointer;  // where a limit was crossed (empty for syntax errors)
    std::string message;  // syntax errors name the line and column
};

// The "children" of a scene object that says `"buildOnActivation": true` and `"active": false`
// before them, kept as the text of their JSON array: checked at once to be well-formed JSON
// within the limits (its values count against them), read as JSON only when the object is first
// shown. In the document such an array stands as a binary value (which no JSON text can give)
// whose subtype is its index in the kept list.
struct KeptText {
    std::string_view text;  // inside the text that was parsed
    std::size_t values = 0;
    // The ids of the objects inside, so that a reference to one from outside is refused with
    // the reason at load.
    std::vector<std::string> ids;
};

// True with `out` filled, or false with `failure` filled. With `valueCount` the value limit is
// shared by several files: it holds the values of the files read before and gains this file's.
// With `kept`, children waiting for a first activation are kept as text there (only when the
// text is plain JSON, see plain_json.h; any other text is read whole).
bool parseBoundedJson(std::string_view text, const SceneLimits& limits, nlohmann::json& out,
                      JsonFailure& failure, std::size_t* valueCount = nullptr,
                      std::vector<KeptText>* kept = nullptr);

// The index into the kept list when `children` stands for kept text, else -1.
int keptTextIndex(const nlohmann::json& children);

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
