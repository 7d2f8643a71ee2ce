#pragma once
// Whole-file reads and writes that report failure instead of throwing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cr::render {

// Reads a whole file. On failure returns nothing and sets `error` to the path and the reason.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::string* error);
// Writes `bytes` to `path`, replacing it. Returns false with the path and the reason on failure
// (missing folder, no permission, disk full).
bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error);

}  // namespace cr::render
