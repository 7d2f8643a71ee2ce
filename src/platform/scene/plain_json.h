#pragma once
// A fast reader for the plain JSON that scene files are made of: the same SAX events as
// nlohmann-json's parser gives, for text of printable ASCII whose strings hold no escapes. Scene
// files are tens of thousands of short values, and the library's lexer costs several times more
// per byte. Anything else (an escape, a byte outside printable ASCII, a syntax error) is left to
// the library's parser, which reads the text again from the start and names what is wrong.
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace cr {

enum class PlainJsonResult {
    Read,      // every event given and accepted
    Stopped,   // the receiver refused an event (a limit); the same as the library would stop at
    NotPlain,  // not plain JSON, or not JSON at all: nothing is said about it here
};

// What an array kept as text holds, as far as limits and references need to know.
struct KeptScan {
    std::size_t values = 0;  // JSON values, the array itself included
    std::size_t widest = 0;  // most entries of one array or members of one object
    int depth = 0;           // nesting of arrays and objects, the array itself 1
    // The "id" strings of the scene objects inside: the array lists objects, as an object's
    // "children" does, and so do their own "children".
    std::vector<std::string_view> ids;
};

// A receiver that may take an array as its text instead of as events. Asked after a key that an
// array follows: 0 to read it as usual, or the nesting the array may reach. Then the array is
// checked to be plain JSON like the rest, without events, and `keptText` gets its text and what
// it holds. An array that nests deeper than allowed is handed over as far as it was checked,
// with a depth one past the allowed, and the reading stops there (Stopped).
class TextKeeper {
  public:
    virtual int keepNextArray() = 0;
    virtual bool keptText(std::string_view text, const KeptScan& scan) = 0;  // false stops

  protected:
    ~TextKeeper() = default;
};

// Every event is one the library's parser gives for the same text in the same order, and none is
// given past a point where it would report an error, so a receiver that stops sees what it would
// see under the library's parser.
PlainJsonResult readPlainJson(std::string_view text, nlohmann::json_sax<nlohmann::json>& sax,
                              TextKeeper* keeper = nullptr);

}  // namespace cr
