/*
 * Runs a JSON text through the library's event parser without building a document, and returns a
 * log-ready message for the first error. The handler captures the parser's message; the function
 * then replaces bytes that are not printable ASCII.
 */
#include "platform/core/json_syntax.h"

#include <nlohmann/json.hpp>

namespace cr {

namespace {

using Json = nlohmann::json;

// Builds nothing; keeps the parser's message for the first error.
class SyntaxErrorFinder : public nlohmann::json_sax<Json> {
  public:
    std::string message;
    // Returning true from a handler tells the parser to go on.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        message = ex.what();
        const std::size_t tag = message.find("] ");  // drop the "[json.exception...] " tag
        if (message.starts_with("[json.exception") && tag != std::string::npos)
            message.erase(0, tag + 2);
        // Text that fails to parse must not give an empty message, since empty means it parsed.
        if (message.empty()) message = "syntax error";
        // Stops the parser, so a later error cannot overwrite this message.
        return false;
    }
};

}  // namespace

std::string jsonSyntaxError(std::string_view text) {
    SyntaxErrorFinder finder;
    if (Json::sax_parse(text, &finder)) return "";
    // The parser quotes the bytes it last read, which need not be text.
    for (char& c : finder.message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) c = '?';
    }
    return finder.message.empty() ? "syntax error" : finder.message;
}

}  // namespace cr
