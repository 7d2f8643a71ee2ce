#include "platform/scene/plain_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace cr {

namespace {

using Json = nlohmann::json;

class PlainReader {
  public:
    PlainReader(std::string_view text, nlohmann::json_sax<Json>& sax, TextKeeper* keeper)
        : at_(text.data()), end_(text.data() + text.size()), sax_(sax), keeper_(keeper) {}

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

    // The scans below run on a local pointer: the reader's own members would be written back to
    // memory on every step.
    void skipSpace() {
        const char* p = at_;
        while (p != end_ && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        at_ = p;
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
        std::string_view text;
        if (!skipString(text)) return false;
        out.assign(text);
        return true;
    }

    bool skipString(std::string_view& text) {
        const char* start = at_;
        const char* p = start;
        while (p != end_ && kPlainInString[static_cast<unsigned char>(*p)])
            ++p;
        at_ = p;
        if (p == end_ || *p != '"') return notPlain();
        text = std::string_view(start, p - start);
        ++at_;
        return true;
    }

    // Printable ASCII other than the quote that ends a string and the backslash of an escape.
    static constexpr auto kPlainInString = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7F; ++c)
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    void skipDigits() {
        const char* p = at_;
        while (p != end_ && digit(*p))
            ++p;
        at_ = p;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, converted as the library does: an integer
    // as signed (with a '-') or unsigned, and as a float once it overflows that.
    bool number() {
        const char* start = at_;
        bool integer = true;
        bool exponent = false;
        if (!numberText(integer, exponent)) return false;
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
        if (!floatValue(start, v)) return false;
        return given(sax_.number_float(v, noText_));
    }

    // A number checked as number() reads it. Without an exponent, fewer than 300 characters are
    // within double range (and an integer that overflows becomes a float there).
    bool skipNumber() {
        const char* start = at_;
        bool integer = true;
        bool exponent = false;
        if (!numberText(integer, exponent)) return false;
        if (!exponent && at_ - start < 300) return true;
        if (integer) {
            std::int64_t i = 0;
            std::uint64_t u = 0;
            if (*start == '-' ? std::from_chars(start, at_, i).ec == std::errc()
                              : std::from_chars(start, at_, u).ec == std::errc())
                return true;
        }
        double v = 0;
        return floatValue(start, v);
    }

    bool floatValue(const char* start, double& v) {
        const auto parsed = std::from_chars(start, at_, v);
        // Out of double range the library gives infinity; leave such text to it.
        if (parsed.ec != std::errc() || parsed.ptr != at_) return notPlain();
        return true;
    }

    // Past the number's text; `integer` false when it has a fraction or an exponent.
    bool numberText(bool& integer, bool& exponent) {
        if (at_ != end_ && *at_ == '-') ++at_;
        if (at_ == end_ || !digit(*at_)) return notPlain();
        if (*at_ == '0') {
            ++at_;
        } else {
            skipDigits();
        }
        if (at_ != end_ && *at_ == '.') {
            integer = false;
            ++at_;
            if (at_ == end_ || !digit(*at_)) return notPlain();
            skipDigits();
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            integer = false;
            exponent = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !digit(*at_)) return notPlain();
            skipDigits();
        }
        return true;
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
            std::string_view text;
            if (!memberKey(text)) return false;
            std::string key(text);
            if (!given(sax_.key(key)) || !memberValue() || !separator('}', more)) return false;
        }
        return given(sax_.end_object());
    }

    // A member's key and the colon after it.
    bool memberKey(std::string_view& key) {
        skipSpace();
        if (at_ == end_ || *at_ != '"') return notPlain();
        ++at_;
        if (!skipString(key)) return false;
        skipSpace();
        if (at_ == end_ || *at_ != ':') return notPlain();
        ++at_;
        return true;
    }

    // A member's value, or its text when it is an array the keeper asks for.
    bool memberValue() {
        if (!keeper_) return value();
        skipSpace();
        int allowedDepth = 0;
        if (at_ == end_ || *at_ != '[' || (allowedDepth = keeper_->keepNextArray()) <= 0)
            return value();
        const char* start = at_;
        KeptScan scan;
        const bool read = skipValue(scan, allowedDepth, 0, Role::ObjectList);
        const std::string_view text(start, at_ - start);
        if (read) return given(keeper_->keptText(text, scan));
        if (scan.depth <= allowedDepth) return false;  // not plain
        // Too deep: the keeper says so, with its limit, and the reading stops there.
        keeper_->keptText(text, scan);
        result_ = PlainJsonResult::Stopped;
        return false;
    }

    // What a value is in a scene file's object tree: a list of objects, one of them, or other.
    enum class Role { Other, ObjectList, Object };

    // Checks one value as value() reads it, without events. False when it is not plain, or (with
    // `scan.depth` past `allowedDepth`) where it nests deeper than that.
    bool skipValue(KeptScan& scan, int allowedDepth, int depth, Role role) {
        skipSpace();
        if (at_ == end_) return notPlain();
        ++scan.values;
        switch (*at_) {
            case '{':
            case '[': {
                const bool isObject = *at_ == '{';
                ++at_;
                scan.depth = std::max(scan.depth, depth + 1);
                if (depth + 1 > allowedDepth) return false;
                const Role entries =
                    !isObject && role == Role::ObjectList ? Role::Object : Role::Other;
                return isObject ? skipObject(scan, allowedDepth, depth + 1, role == Role::Object)
                                : skipArray(scan, allowedDepth, depth + 1, entries);
            }
            case '"': {
                ++at_;
                std::string_view text;
                return skipString(text);
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return skipNumber();
        }
    }

    bool skipObject(KeptScan& scan, int allowedDepth, int depth, bool sceneObject) {
        if (emptyUntil('}')) return true;
        std::size_t members = 0;
        bool more = true;
        while (more) {
            std::string_view key;
            if (!memberKey(key)) return false;
            scan.widest = std::max(scan.widest, ++members);
            Role role = Role::Other;
            if (sceneObject && key == "children") role = Role::ObjectList;
            if (sceneObject && key == "id") {
                skipSpace();
                if (at_ != end_ && *at_ == '"') {
                    ++at_;
                    std::string_view id;
                    if (!skipString(id)) return false;
                    ++scan.values;
                    scan.ids.push_back(id);
                    if (!separator('}', more)) return false;
                    continue;
                }
            }
            if (!skipValue(scan, allowedDepth, depth, role) || !separator('}', more)) return false;
        }
        return true;
    }

    bool skipArray(KeptScan& scan, int allowedDepth, int depth, Role entries) {
        if (emptyUntil(']')) return true;
        std::size_t count = 0;
        bool more = true;
        while (more) {
            scan.widest = std::max(scan.widest, ++count);
            if (!skipValue(scan, allowedDepth, depth, entries) || !separator(']', more))
                return false;
        }
        return true;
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
    TextKeeper* keeper_;
    std::string noText_;  // the library hands a float's text along; the builder does not use it
    PlainJsonResult result_ = PlainJsonResult::Read;
};

}  // namespace

PlainJsonResult readPlainJson(std::string_view text, nlohmann::json_sax<Json>& sax,
                              TextKeeper* keeper) {
    return PlainReader(text, sax, keeper).read();
}

}  // namespace cr
