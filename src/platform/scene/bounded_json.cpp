#include "platform/scene/bounded_json.h"

#include <vector>

#include "platform/scene/plain_json.h"
#include "platform/storage/durable_file.h"

namespace cr {

std::string escapePointerPart(std::string_view part) {
    // Almost every part has nothing to escape; a scene load builds tens of thousands of them.
    if (part.find_first_of("~/") == std::string_view::npos) return std::string(part);
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Sequence length and the allowed range of the second byte (no overlong forms, no
        // surrogates, nothing above U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b < 0x80) {
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        }
        if (ok) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

namespace {

using Json = nlohmann::json;

// Builds the document as the parser reads, counting against the limits; returning false stops
// the parse at once, so no more than the limits allow is ever built. Given a kept list, it keeps
// the children of objects that wait for their first activation as text, held to the same limits.
class BoundedBuilder final : public nlohmann::json_sax<Json>, public TextKeeper {
  public:
    BoundedBuilder(const SceneLimits& limits, std::size_t valuesBefore, Json& root,
                   std::vector<KeptText>* kept)
        : limits_(limits),
          valuesBefore_(valuesBefore),
          values_(valuesBefore),
          root_(root),
          kept_(kept) {}

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override {
        if (!levels_.empty() && levels_.back().treeObject) {
            Level& level = levels_.back();
            if (level.keyIs("active")) level.hidden = !v;
            if (level.keyIs("buildOnActivation")) level.marked = v;
        }
        return put(Json(v));
    }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        Level& level = levels_.back();
        if (++level.count > limits_.maxArrayLength) {
            return fail("an object with more than " + std::to_string(limits_.maxArrayLength) +
                        " members is beyond the limit");
        }
        auto [it, added] = level.node->get_ref<Json::object_t&>().try_emplace(k);
        level.key = &it->first;
        level.slot = &it->second;
        if (!added) return fail("duplicate key \"" + k + "\"");
        return true;
    }

    // The children of an object that says it waits for its first activation before them.
    int keepNextArray() override {
        if (!kept_ || levels_.empty()) return 0;
        const Level& level = levels_.back();
        if (!level.treeObject || !level.marked || !level.hidden || !level.keyIs("children"))
            return 0;
        return limits_.maxJsonDepth - static_cast<int>(levels_.size());
    }

    // Held to the limits as if it had been built; a key given twice in it is found when it is
    // read. Limits crossed inside it are said at the array.
    bool keptText(std::string_view text, const KeptScan& scan) override {
        const std::string at = " (inside these children, which wait for a first activation)";
        if (levels_.size() + static_cast<std::size_t>(scan.depth) >
            static_cast<std::size_t>(limits_.maxJsonDepth)) {
            return fail(tooDeep() + at);
        }
        if (scan.widest > limits_.maxArrayLength) {
            return fail("an array or object of more than " +
                        std::to_string(limits_.maxArrayLength) + " entries is beyond the limit" +
                        at);
        }
        if (scan.values > limits_.maxJsonValues - std::min(values_, limits_.maxJsonValues)) {
            values_ = limits_.maxJsonValues;
            return counted();
        }
        values_ += scan.values;
        KeptText& kept = kept_->emplace_back();
        kept.text = text;
        kept.values = scan.values;
        kept.ids.assign(scan.ids.begin(), scan.ids.end());
        *levels_.back().slot = Json::binary({}, kept_->size() - 1);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // "[json.exception.parse_error.101] parse error at line 2, column 7: ..." without the
        // library's tag.
        std::string what = ex.what();
        if (!what.empty() && what.front() == '[') {
            const auto end = what.find("] ");
            if (end != std::string::npos) what.erase(0, end + 2);
        }
        failure_.pointer.clear();
        // The library quotes the bytes it last read, which need not be valid text.
        failure_.message = "bad JSON: " + validUtf8(what);
        return false;
    }

    const JsonFailure& failure() const { return failure_; }
    std::size_t values() const { return values_; }

  private:
    // Where a level sits in a scene file: the list of objects or of an object's children, an
    // object entry of one, or anything else.
    enum class Place { Other, ObjectList, Object };

    struct Level {
        Json* node = nullptr;  // the array or object being filled
        bool array = false;
        std::size_t count = 0;
        const std::string* key = nullptr;  // an object's latest key
        Json* slot = nullptr;              // where that key's value goes
        bool treeObject = false;           // an object entry of the scene's tree
        bool marked = false;               // it said "buildOnActivation": true so far
        bool hidden = false;               // and "active": false

        bool keyIs(std::string_view k) const { return key && *key == k; }
    };

    std::string tooDeep() const {
        return "JSON nested deeper than " + std::to_string(limits_.maxJsonDepth) +
               " levels is beyond the limit";
    }

    bool counted() {
        if (++values_ > limits_.maxJsonValues) {
            return fail("more than " + std::to_string(limits_.maxJsonValues) + " JSON values" +
                        (valuesBefore_ > 0 ? " (with the scene's other files)" : "") +
                        " is beyond the limit");
        }
        if (!levels_.empty() && levels_.back().array &&
            ++levels_.back().count > limits_.maxArrayLength) {
            return fail("an array of more than " + std::to_string(limits_.maxArrayLength) +
                        " entries is beyond the limit");
        }
        return true;
    }

    // Puts a value where the enclosing array or object wants it. A container's address stays
    // valid while it is open: its parent grows only after it is closed.
    Json* place(Json&& value) {
        if (levels_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Level& level = levels_.back();
        if (level.array)
            return &level.node->get_ref<Json::array_t&>().emplace_back(std::move(value));
        *level.slot = std::move(value);
        return level.slot;
    }

    bool put(Json&& value) {
        if (!counted()) return false;
        place(std::move(value));
        return true;
    }

    // What a new array or object is in the scene's tree: the file's "objects" and an object's
    // "children" list objects, whose entries are objects of the tree. Only needed to keep text.
    bool isTreeObject(Json::value_t type) const {
        if (!kept_ || levels_.empty() || type != Json::value_t::object) return false;
        return levels_.back().array && listsObjects(levels_.size() - 1);
    }
    bool listsObjects(std::size_t at) const {
        if (at == 0) return false;
        const Level& holder = levels_[at - 1];
        if (holder.array) return false;
        return at == 1 ? holder.keyIs("objects") : holder.treeObject && holder.keyIs("children");
    }

    bool open(Json::value_t type) {
        if (!counted()) return false;
        if (levels_.size() >= static_cast<std::size_t>(limits_.maxJsonDepth)) {
            return fail(tooDeep());
        }
        const bool treeObject = isTreeObject(type);
        Json* node = place(Json(type));
        // Most arrays of a scene are vectors and colours of three or four numbers: room for four
        // at once saves growing them one step at a time.
        if (type == Json::value_t::array) node->get_ref<Json::array_t&>().reserve(4);
        Level& level = levels_.emplace_back();
        level.node = node;
        level.array = type == Json::value_t::array;
        level.treeObject = treeObject;
        return true;
    }

    bool close() {
        levels_.pop_back();
        return true;
    }

    bool fail(std::string message) {
        std::string pointer;
        for (const Level& l : levels_) {
            pointer += '/';
            if (l.array) {
                pointer += std::to_string(l.count == 0 ? 0 : l.count - 1);
            } else if (l.key) {
                pointer += escapePointerPart(*l.key);
            }
        }
        failure_.pointer = pointer.empty() ? "/" : pointer;
        failure_.message = std::move(message);
        return false;
    }

    const SceneLimits& limits_;
    std::vector<Level> levels_;
    std::size_t valuesBefore_;
    std::size_t values_;
    Json& root_;
    JsonFailure failure_;
    std::vector<KeptText>* kept_;
};

}  // namespace

bool parseBoundedJson(std::string_view text, const SceneLimits& limits, Json& out,
                      JsonFailure& failure, std::size_t* valueCount, std::vector<KeptText>* kept) {
    if (text.size() > limits.maxFileBytes) {
        failure = {"", "the file is " + std::to_string(text.size()) +
                           " bytes, beyond the limit of " + std::to_string(limits.maxFileBytes)};
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        failure = {"", "the file is empty"};
        return false;
    }
    const std::size_t valuesBefore = valueCount ? *valueCount : 0;
    Json document;
    std::size_t values = 0;
    bool plain = false;
    {
        BoundedBuilder builder(limits, valuesBefore, document, kept);
        switch (readPlainJson(text, builder, &builder)) {
            case PlainJsonResult::Read:
                values = builder.values();
                plain = true;
                break;
            case PlainJsonResult::Stopped:
                failure = builder.failure();
                return false;
            case PlainJsonResult::NotPlain:
                break;
        }
    }
    if (!plain) {
        // Not plain: the library's parser reads it from the start, with its messages, and
        // builds all of it.
        if (kept) kept->clear();
        document = Json();
        BoundedBuilder builder(limits, valuesBefore, document, nullptr);
        if (!Json::sax_parse(text, &builder)) {
            failure = builder.failure();
            return false;
        }
        values = builder.values();
    }
    if (valueCount) *valueCount = values;
    out = std::move(document);
    return true;
}

int keptTextIndex(const Json& children) {
    return children.is_binary() ? static_cast<int>(children.get_binary().subtype()) : -1;
}

void releaseDocument(Json& document) {
    if (document.is_object()) {
        auto& members = document.get_ref<Json::object_t&>();
        for (auto& [key, value] : members) {
            if (value.is_structured()) releaseDocument(value);
        }
        members.clear();
    } else if (document.is_array()) {
        auto& entries = document.get_ref<Json::array_t&>();
        for (Json& value : entries) {
            if (value.is_structured()) releaseDocument(value);
        }
        entries.clear();
    }
}

bool readBoundedFile(const std::filesystem::path& path, const std::string& what,
                     std::size_t maxBytes, std::string& text, std::string& error) {
    std::string reason;
    switch (storage::readSmallFile(path, maxBytes, text, reason)) {
        case storage::ReadResult::Ok:
            return true;
        case storage::ReadResult::Missing:
            error = "cannot read " + what + ": " + path.string() + " does not exist";
            return false;
        case storage::ReadResult::TooLarge:
            error = "the file is beyond the limit of " + std::to_string(maxBytes) + " bytes";
            return false;
        case storage::ReadResult::Failed:
            error = "cannot read " + what + ": " + reason;
            return false;
    }
    return false;
}

}  // namespace cr
