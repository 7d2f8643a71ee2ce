#pragma once
// A fast reader for the plain JSON that scene files are made of: the same SAX events as
// nlohmann-json's parser gives, for text of printable ASCII whose strings hold no escapes. Scene
// files are tens of thousands of short values, and the library's lexer costs several times more
// per byte. Anything else (an escape, a byte outside printable ASCII, a syntax error) is left to
// the library's parser, which reads the text again from the start and names what is wrong.
#include <nlohmann/json.hpp>
#include <string_view>

namespace cr {

enum class PlainJsonResult {
    Read,      // every event given and accepted
    Stopped,   // the receiver refused an event (a limit); the same as the library would stop at
    NotPlain,  // not plain JSON, or not JSON at all: nothing is said about it here
};

// Every event is one the library's parser gives for the same text in the same order, and none is
// given past a point where it would report an error, so a receiver that stops sees what it would
// see under the library's parser.
PlainJsonResult readPlainJson(std::string_view text, nlohmann::json_sax<nlohmann::json>& sax);

}  // namespace cr
