#pragma once
// The preference file's text format.
//
//   {"format":1,"values":{"<key>":<int>,...},"check":"<16 hex digits>"}
//
// "check" is a 64-bit FNV-1a hash of the compact JSON text of "values" (keys sorted), so a
// torn write or a hand edit is caught on load. Any problem makes the whole file count as
// damaged; fields other than these three are ignored.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace cr::storage {

inline constexpr int kPrefFileFormat = 1;

using PrefValues = std::map<std::string, int, std::less<>>;

// Keys must be valid UTF-8 (see isValidUtf8); the store refuses any other key before this.
std::string encodePrefFile(const PrefValues& values);

struct DecodedPrefFile {
    bool ok = false;
    PrefValues values;    // filled when ok
    std::string problem;  // why the file counts as damaged, when not ok
};
DecodedPrefFile decodePrefFile(std::string_view text);

bool isValidUtf8(std::string_view text);

// `text` as a JSON string literal, so any key fits on one log line.
std::string quotedForLog(std::string_view text);

}  // namespace cr::storage
