#pragma once
// UTF-8 to code points for text drawing.
#include <string>
#include <string_view>

namespace cr::render {

// Decodes UTF-8. Each byte that does not start a well-formed sequence (stray continuation bytes,
// truncated or overlong sequences, surrogates, values above U+10FFFF) becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

}  // namespace cr::render
