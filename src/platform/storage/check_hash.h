#pragma once
// The 64-bit FNV-1a hash that stored files carry as their check, so a torn or damaged file is
// told from a good one. Not a defence against deliberate edits: only against accidents.
#include <cstdint>
#include <string_view>

namespace cr::storage {

inline constexpr std::uint64_t kCheckHashStart = 14695981039346656037ull;  // FNV-1a offset basis

// Folds `bytes` into `hash` (start with kCheckHashStart), so a hash can be built up in parts.
inline std::uint64_t checkHash(std::string_view bytes, std::uint64_t hash = kCheckHashStart) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;  // FNV-1a 64-bit prime
    }
    return hash;
}

}  // namespace cr::storage
