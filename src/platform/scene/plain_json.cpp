#include "platform/scene/plain_json.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace cr {

namespace {

using Json = nlohmann::json;

class PlainReader {
  public:
    PlainReader(std::string_view text, nlohmann::json_sax<Json>& sax)
        : at_(text.data()), end_(text.data() + text.size()), sax_(sax) {}

    PlainJsonResult read() {
        if (!value()) return result_;
        skipSpace();
        return at_ == end_ ? PlainJsonResult::Read : PlainJsonResult::NotPlain;
    }

  private:
    bool notPlain() {
        result_ = PlainJsonResult::NotPlain;
        return false;
    }
    // The receiver's answer: false stops the reading.
    bool given(bool accepted) {
        if (!accepted) result_ = PlainJsonResult::Stopped;
        return accepted;
    }

    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            return notPlain();
        at_ += word.size();
        return true;
    }

    // A string after its opening quote, into `out`.
    bool string(std::string& out) {
        const char* start = at_;
        while (at_ != end_ && *at_ != '"') {
            const auto c = static_cast<unsigned char>(*at_);
            if (c < 0x20 || c >= 0x7F || c == '\\') return notPlain();
            ++at_;
        }
        if (at_ == end_) return notPlain();
        out.assign(start, at_);
        ++at_;
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, converted as the library does: an integer
    // as signed (with a '-') or unsigned, and as a float once it overflows that.
    bool number() {
        const char* start = at_;
        if (at_ != end_ && *at_ == '-') ++at_;
        if (at_ == end_ || !digit(*at_)) return notPlain();
        if (*at_ == '0') {
            ++at_;
        } else {
            while (at_ != end_ && digit(*at_))
                ++at_;
        }
        bool integer = true;
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || !digit(*at_)) return notPlain();
            while (at_ != end_ && digit(*at_))
                ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !digit(*at_)) return notPlain();
            while (at_ != end_ && digit(*at_))
                ++at_;
        }
        if (integer) {
            if (*start == '-') {
                std::int64_t v = 0;
                if (std::from_chars(start, at_, v).ec == std::errc()) {
                    return given(sax_.number_integer(v));
                }
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, at_, v).ec == std::errc()) {
                    return given(sax_.number_unsigned(v));
                }
            }
        }
        double v = 0;
        const auto parsed = std::from_chars(start, at_, v);
        // Out of double range the library gives infinity; leave such text to it.
        if (parsed.ec != std::errc() || parsed.ptr != at_) return notPlain();
        return given(sax_.number_float(v, noText_));
    }

    bool value() {
        skipSpace();
        if (at_ == end_) return notPlain();
        switch (*at_) {
            case '{':
                ++at_;
                return object();
            case '[':
                ++at_;
                return array();
            case '"': {
                ++at_;
                std::string s;
                return string(s) && given(sax_.string(s));
            }
            case 't':
                return literal("true") && given(sax_.boolean(true));
            case 'f':
                return literal("false") && given(sax_.boolean(false));
            case 'n':
                return literal("null") && given(sax_.null());
            default:
                return number();
        }
    }

    // Right after an opening bracket: true (and past it) when `close` follows at once.
    bool emptyUntil(char close) {
        skipSpace();
        if (at_ == end_ || *at_ != close) return false;
        ++at_;
        return true;
    }

    // After an entry: ',' (more entries) or `close`; anything else is not plain.
    bool separator(char close, bool& more) {
        skipSpace();
        if (at_ == end_ || (*at_ != ',' && *at_ != close)) return notPlain();
        more = *at_++ == ',';
        return true;
    }

    bool object() {
        if (!given(sax_.start_object(std::numeric_limits<std::size_t>::max()))) return false;
        if (emptyUntil('}')) return given(sax_.end_object());
        bool more = true;
        while (more) {
            skipSpace();
            if (at_ == end_ || *at_ != '"') return notPlain();
            ++at_;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return notPlain();
            ++at_;
            if (!given(sax_.key(key)) || !value() || !separator('}', more)) return false;
        }
        return given(sax_.end_object());
    }

    bool array() {
        if (!given(sax_.start_array(std::numeric_limits<std::size_t>::max()))) return false;
        if (emptyUntil(']')) return given(sax_.end_array());
        bool more = true;
        while (more) {
            if (!value() || !separator(']', more)) return false;
        }
        return given(sax_.end_array());
    }

    const char* at_;
    const char* end_;
    nlohmann::json_sax<Json>& sax_;
    std::string noText_;  // the library hands a float's text along; the builder does not use it
    PlainJsonResult result_ = PlainJsonResult::Read;
};

}  // namespace

PlainJsonResult readPlainJson(std::string_view text, nlohmann::json_sax<Json>& sax) {
    return PlainReader(text, sax).read();
}

}  // namespace cr
