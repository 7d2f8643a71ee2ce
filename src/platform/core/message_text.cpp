/*
 * Quotes a text for a message, escaping quotes, backslashes and control characters and cutting
 * long input at a byte limit.
 */
#include "platform/core/message_text.h"

#include <cstdio>

namespace cr {

std::string quotedForMessage(std::string_view text, std::size_t maxBytes) {
    // The limit counts input bytes, before escaping. Cutting "aé" at 2 would split the two-byte é,
    // so only "a" is shown.
    std::size_t shown = text.size() <= maxBytes ? text.size() : maxBytes;
    // Never cut inside a UTF-8 sequence: back up to the start of the character.
    while (shown < text.size() && shown > 0 &&
           (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    std::string out = "\"";
    for (std::size_t i = 0; i < shown; ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Holds a backslash, x, two hex digits and the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    if (shown < text.size())
        out += " (+" + std::to_string(text.size() - shown) + " more bytes, not shown)";
    return out;
}

}  // namespace cr
