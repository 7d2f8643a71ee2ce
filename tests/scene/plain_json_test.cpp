// The fast reader of plain JSON against the library's parser: where it reads a text at all, it
// gives the same events in the same order, and a receiver that refuses an event stops both at
// the same place; what it leaves to the library includes every text the library refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene/bounded_json.h"
#include "platform/scene/plain_json.h"

namespace cr {
namespace {

using Json = nlohmann::json;

// Writes down every event; refuses the one numbered `refuse` (from 1), if any.
class EventLog : public nlohmann::json_sax<Json> {
  public:
    explicit EventLog(std::size_t refuse = 0) : refuse_(refuse) {}

    bool null() override { return note("null"); }
    bool boolean(bool v) override { return note(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return note("int " + std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        return note("unsigned " + std::to_string(v));
    }
    bool number_float(number_float_t v, const string_t&) override {
        std::ostringstream out;
        out.precision(17);
        out << "float " << v;
        return note(out.str());
    }
    bool string(string_t& v) override { return note("string " + v); }
    bool binary(binary_t&) override { return note("binary"); }
    bool start_object(std::size_t) override { return note("{"); }
    bool end_object() override { return note("}"); }
    bool start_array(std::size_t) override { return note("["); }
    bool end_array() override { return note("]"); }
    bool key(string_t& k) override { return note("key " + k); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return note("error");
    }

    std::string text;

  private:
    bool note(const std::string& event) {
        text += event + "\n";
        return ++count_ != refuse_;
    }
    std::size_t refuse_;
    std::size_t count_ = 0;
};

struct Case {
    const char* name;
    const char* text;
    bool plain;  // whether the fast reader reads it itself
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"Scene", R"({"format": 1, "objects": [{"name": "A", "position": [0, -2.5, 1e3]}]})", true},
    {"Empties", " { \"a\" : { } ,\r\n\t\"b\": [ ] } ", true},
    {"Literals", "[true, false, null]", true},
    {"Integers", "[0, -0, 7, -12, 18446744073709551615, -9223372036854775808]", true},
    {"IntegersPastTheirRange", "[18446744073709551616, -9223372036854775809]", true},
    {"Floats", "[0.5, -0.0, 1E+2, 2e-3, 12.452380952380953, 0.43999999999999995]", true},
    {"FloatPastDoubleRange", "[1e400]", false},
    {"Escape", R"(["a\"b"])", false},
    {"UnicodeEscape", R"(["\u00e9"])", false},
    {"ByteOutsideAscii", "[\"\xc3\xa9\"]", false},
    {"ByteOrderMark", "\xef\xbb\xbf[1]", false},
    {"ControlCharacterInString", "[\"a\tb\"]", false},
    {"LeadingZero", "[01]", false},
    {"LoneMinus", "[-]", false},
    {"DotWithoutDigits", "[1.]", false},
    {"ExponentWithoutDigits", "[1e+]", false},
    {"TrailingComma", "[1, 2,]", false},
    {"MissingColon", R"({"a" 1})", false},
    {"UnquotedKey", "{a: 1}", false},
    {"UnclosedString", R"(["abc)", false},
    {"UnclosedArray", "[1, [2]", false},
    {"MisspeltLiteral", "[tru]", false},
    {"LiteralRunOn", "[truex]", false},
    {"TextAfterTheValue", "[1] 2", false},
    {"Comment", "[1 /* one */]", false},
};

class PlainJsonTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlainJsonTest, ReadsWhatItCanAsTheLibraryDoes) {
    const Case& c = GetParam();
    EventLog library;
    const bool valid = Json::sax_parse(c.text, &library);
    EventLog plain;
    const PlainJsonResult result = readPlainJson(c.text, plain);
    ASSERT_EQ(result == PlainJsonResult::Read, c.plain) << plain.text;
    if (c.plain) {
        ASSERT_TRUE(valid) << library.text;
        EXPECT_EQ(plain.text, library.text);
    } else {
        EXPECT_EQ(result, PlainJsonResult::NotPlain);
    }

    // Refusing each event it gave (before it gave up, for a text it leaves to the library)
    // stops both at that event.
    const auto events =
        static_cast<std::size_t>(std::count(plain.text.begin(), plain.text.end(), '\n'));
    for (std::size_t refuse = 1; refuse <= events; ++refuse) {
        EventLog stoppedLibrary(refuse);
        EventLog stoppedPlain(refuse);
        EXPECT_FALSE(Json::sax_parse(c.text, &stoppedLibrary));
        EXPECT_EQ(readPlainJson(c.text, stoppedPlain), PlainJsonResult::Stopped);
        EXPECT_EQ(stoppedPlain.text, stoppedLibrary.text) << "refusing event " << refuse;
    }
}

// Keeps the array after the key "kept" as text; writes down every other event.
class Keeper final : public EventLog, public TextKeeper {
  public:
    explicit Keeper(int allowedDepth = 64) : allowedDepth_(allowedDepth) {}

    bool key(string_t& k) override {
        lastKey_ = k;
        return EventLog::key(k);
    }
    int keepNextArray() override { return lastKey_ == "kept" ? allowedDepth_ : 0; }
    bool keptText(std::string_view array, const KeptScan& s) override {
        kept = std::string(array);
        scan = s;
        return true;
    }

    std::string kept;
    KeptScan scan;

  private:
    int allowedDepth_;
    std::string lastKey_;
};

// Kept as text, a value is refused or read exactly as it would have been read, and what it holds
// is counted as the events would have counted it.
TEST_P(PlainJsonTest, AnArrayKeptAsTextIsCheckedAsIfItWereRead) {
    const Case& c = GetParam();
    const std::string array = std::string("[") + c.text + "]";
    const std::string text = "{\"kept\": " + array + "}";
    EventLog events;
    const PlainJsonResult read = readPlainJson(text, events);
    Keeper keeper;
    const PlainJsonResult kept = readPlainJson(text, keeper, &keeper);
    EXPECT_EQ(kept, read);
    if (read != PlainJsonResult::Read) return;
    EXPECT_EQ(keeper.kept, array);
    // Every event of the array but its keys and closing brackets is a value.
    std::size_t values = 0;
    std::istringstream lines(events.text);
    for (std::string line; std::getline(lines, line);) {
        if (line != "}" && line != "]" && line.rfind("key ", 0) != 0) ++values;
    }
    EXPECT_EQ(keeper.scan.values + 1, values);  // the enclosing object is not kept
}

TEST(PlainJson, AKeptArrayTellsItsNestingWidthAndTheIdsOfTheSceneObjectsInIt) {
    const std::string text = R"({"kept": [
      {"id": "a", "name": "A", "fields": {"id": "not an object's"},
       "children": [{"id": "b", "children": [{"id": "c"}]}, {"name": "NoId"}]},
      {"id": 5}, [{"id": "in a plain list"}], {"x": [1, 2, 3, 4, 5]}]})";
    Keeper keeper;
    ASSERT_EQ(readPlainJson(text, keeper, &keeper), PlainJsonResult::Read);
    EXPECT_EQ(keeper.scan.ids, (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(keeper.scan.depth, 6);  // kept, a, children, b, children, c
    EXPECT_EQ(keeper.scan.widest, 5u);

    // Deeper than allowed: the check stops one level past it, and the reading with it.
    Keeper shallow(3);
    EXPECT_EQ(readPlainJson(text, shallow, &shallow), PlainJsonResult::Stopped);
    EXPECT_EQ(shallow.scan.depth, 4);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainJsonTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The game's own scene files are what the fast reader is for: a generator change that writes
// escapes or other bytes into them would quietly slow every scene load.
TEST(PlainJson, EveryShippedSceneFileIsPlain) {
    const auto scenes = std::filesystem::path(CR_SOURCE_DIR) / "content" / "scenes";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenes)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EventLog events;
        EXPECT_EQ(readPlainJson(text.str(), events), PlainJsonResult::Read) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 5);
}

// The play scene's courses and environments wait for their first activation as text, which is
// most of what makes entering it cheap: a generator change that wrote their "children" before
// their flags would quietly read all of them at every load again.
TEST(PlainJson, ThePlaySceneKeepsItsCoursesAndEnvironmentsAsText) {
    const auto path = std::filesystem::path(CR_SOURCE_DIR) / "content" / "scenes" / "play.json";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    Json document;
    JsonFailure failure;
    std::vector<KeptText> kept;
    ASSERT_TRUE(parseBoundedJson(file, SceneLimits{}, document, failure, nullptr, &kept))
        << failure.message;
    EXPECT_EQ(kept.size(), 12u);  // Course1..Course10, the field, the mountains
    std::size_t keptBytes = 0;
    for (const KeptText& k : kept)
        keptBytes += k.text.size();
    EXPECT_GT(keptBytes, file.size() * 3 / 4);
}

}  // namespace
}  // namespace cr
