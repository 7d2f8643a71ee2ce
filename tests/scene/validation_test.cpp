// A broken scene is refused with errors that name the file, the JSON path and the object.
#include <gtest/gtest.h>

#include "platform/scene/bounded_json.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// "Arena/Host" carries a Marker and then a Probe with `fields`; "Arena/Post" (id "m") a Marker;
// "Arena" itself (id "arena") carries nothing.
std::string hostScene(const std::string& fields) {
    // `fields` is pasted unescaped between the braces of the Probe's "fields" object, so it must
    // be the inside of a JSON object, such as "count": 2.5. The positions matter to the callers:
    // Post comes before Host and the Marker before the Probe, which puts the pasted keys under
    // /objects/0/children/1/components/1/fields/. Adding an object or component ahead of them
    // shifts the path that the field test expects.
    return R"({"format": 1, "objects": [
      {"id": "arena", "name": "Arena", "children": [
        {"id": "m", "name": "Post", "components": [{"type": "Marker"}]},
        {"name": "Host", "components": [{"type": "Marker"}, {"type": "Probe", "fields": {)" +
           fields + R"(}}]}]}]})";
}

// One broken "fields" text and what its single error must say. Every entry of `words` has to occur
// in that error, in whatever order.
struct FieldErrorCase {
    const char* fields;
    const char* field;  // the key the error is about
    std::vector<std::string> words;
};

// Runs each case through errorsOf, which only prepares the text and builds no world. The rest of
// the host scene is valid, so the one error that comes back can be due only to the pasted field.
TEST(SceneValidation, EachBrokenFieldValueGetsOneErrorNamingFilePathAndObject) {
    // errorsOf does not set up the catalog as SceneWorld's constructor does, so the sound cases
    // need this call: "sounds/none" has to be refused by the test's own list of names.
    useTestSoundCatalog();
    // The numeric cases sit just past a limit or far beyond it: 2147483648 is one more than the
    // largest 32-bit integer, 18446744073709551615 fits only an unsigned 64-bit one, and 1e300 is
    // a valid double but too large for a float. The list cases put a good element first, so the
    // expected "[1]" shows that the index of the bad element is reported and not merely the start
    // of the list.
    const FieldErrorCase cases[] = {
        {R"("sped": 3)", "sped", {"Probe has no field \"sped\"", "\"speed\""}},
        {R"("speed": "fast")", "speed", {"Probe.speed (number)", "expected a number"}},
        {R"("count": 2.5)", "count", {"expected an integer"}},
        {R"("count": 2147483648)", "count", {"32-bit range"}},
        {R"("count": 18446744073709551615)", "count", {"32-bit range"}},
        {R"("flag": 1)", "flag", {"expected true or false"}},
        {R"("label": 7)", "label", {"expected a string"}},
        {R"("offset": [1, 2])", "offset", {"expected an array of 3 numbers"}},
        {R"("offset": [1e300, 0, 0])", "offset", {"out of range"}},
        {R"("colour": [1, 1, "red", 1])", "colour", {"array of 4 numbers"}},
        {R"("gait": "Gallop")", "gait", {"\"Gallop\" is not one of the choices"}},
        {R"("target": "@nobody")", "target", {"\"@nobody\" names no object of this file"}},
        {R"("target": "@/Arena/Nope")", "target", {"\"@/Arena/Nope\" names no object"}},
        {R"("target": "Post")", "target", {"a reference is \"@id\""}},
        {R"("target": 3)", "target", {"expected a reference"}},
        {R"("marker": "@arena")", "marker", {"object \"Arena\"", "has no Marker component"}},
        {R"("targets": ["@m", "@zzz"])", "targets", {"[1]", "\"@zzz\" names no object"}},
        {R"("markers": ["@m", "@/Arena"])", "markers", {"[1]", "has no Marker component"}},
        {R"("numbers": [1, "two"])", "numbers", {"[1]: expected an integer"}},
        {R"("sound": "sounds/none")", "sound", {"no sound asset named \"sounds/none\""}},
        {R"("sound": "../sounds/chime")", "sound", {"not a plain relative name"}},
        {R"("sound": "/etc/passwd")", "sound", {"not a plain relative name"}},
        {R"("sound": "sounds/./chime")", "sound", {"not a plain relative name"}},
        {R"("onPress": {"target": "@m", "component": "Marker", "operation": "Jump"})",
         "onPress",
         {"Marker has no operation \"Jump\"", "\"Bump\", \"Add\""}},
        {R"("onPress": {"target": "@m", "component": "Marker", "operation": "Add"})",
         "onPress",
         {"Marker.Add takes an integer \"argument\""}},
        {R"("onPress": {"target": "@m", "component": "Marker", "operation": "Add", "argument": "3"})",
         "onPress",
         {"\"argument\": expected an integer"}},
        {R"("onPress": {"target": "@m", "component": "Marker", "operation": "Bump", "argument": 1})",
         "onPress",
         {"Marker.Bump takes no argument"}},
        {R"("onPress": {"target": "@arena", "component": "Marker", "operation": "Bump"})",
         "onPress",
         {"\"@arena\" (object \"Arena\") has no Marker component"}},
        {R"("onPress": {"target": "@m", "component": "Mraker", "operation": "Bump"})",
         "onPress",
         {"unknown component type \"Mraker\""}},
        {R"("onPress": {"target": "@gone", "component": "Marker", "operation": "Bump"})",
         "onPress",
         {"\"@gone\" names no object"}},
        {R"("onPress": {"component": "Marker", "operation": "Bump"})",
         "onPress",
         {"a binding needs \"target\""}},
        {R"("onPress": {"target": "@m", "component": "Marker", "operation": "Bump", "arg": 1})",
         "onPress",
         {"unknown binding key \"arg\""}},
        {R"("actions": [{"target": "@m", "component": "Marker", "operation": "Bump"},
                        {"target": "@m", "component": "Marker", "operation": "Add"}])",
         "actions",
         {"[1]: Marker.Add takes an integer"}},
    };
    for (const FieldErrorCase& c : cases) {
        // Adds the pasted text to each failure message, since all cases share the same assertion
        // lines.
        SCOPED_TRACE(c.fields);
        const auto errors = errorsOf(hostScene(c.fields));
        // Exactly one error means a bad value sets off no follow-up errors. It also proves that no
        // builder was returned, because errorsOf would add a second line for that. The assertion
        // must come before errors[0] is read, and a failure here ends the whole test, so later
        // cases do not run.
        ASSERT_EQ(errors.size(), 1u) << joined(errors);
        // For the first case this is: scenes/test.json:
        // /objects/0/children/1/components/1/fields/sped (object "Arena/Host"): and then the
        // message. The path stops at the field even for lists and bindings; an element index or
        // binding key belongs to the message that follows.
        const std::string expectedStart = std::string(kTestFile) +
                                          ": /objects/0/children/1/components/1/fields/" + c.field +
                                          " (object \"Arena/Host\"): ";
        // rfind with position 0 can match only at the very start, so this is a starts-with test
        // that does not search the rest of the string.
        EXPECT_EQ(errors[0].rfind(expectedStart, 0), 0u) << errors[0];
        for (const auto& word : c.words)
            EXPECT_NE(errors[0].find(word), std::string::npos)
                << "missing: " << word << "\nin: " << errors[0];
    }
}

// A whole scene file, unlike FieldErrorCase, which holds only the inside of one "fields" object.
struct FileErrorCase {
    const char* text;
    std::vector<std::string> words;  // all found in the errors
};

// Covers faults outside component field values: the JSON syntax, the top-level keys, the object
// entries and the component entries. The number of errors is not pinned here, only that the
// expected words turn up among them.
TEST(SceneValidation, BrokenStructureIsRefusedWithWhereAndWhat) {
    // Lines and columns count from 1. In the first case the second line is two spaces, "objects"
    // in quotes, a colon, a space and "[", which fill columns 1 to 14, so the stray "}" is at
    // column 15. Paths follow the JSON nesting, while the object name in brackets follows the
    // scene hierarchy: /objects/1/children/0 is "B/C". The value 1e39 is refused because the
    // largest float is about 3.4e38.
    const FileErrorCase cases[] = {
        {"{\"format\": 1,\n  \"objects\": [}", {"bad JSON", "line 2, column 15"}},
        {" \n", {"scenes/test.json: the file is empty"}},
        // The parser quotes what it last read; bytes that are not UTF-8 must not reach the log.
        {"{\"format\": 1, \xff\xfe}", {"bad JSON", "line 1, column 15", "'1, ?"}},
        {R"([1, 2])", {": /: a scene file is a JSON object"}},
        {R"({"objects": []})", {"/format: missing \"format\""}},
        {R"({"format": 2, "objects": []})", {"/format: unsupported format 2"}},
        {R"({"format": 1})", {"/objects: \"objects\" must be an array"}},
        {R"({"format": 1, "objects": [], "extra": 1})", {"/extra: unknown key \"extra\""}},
        {R"({"format": 1, "objects": [3]})", {"/objects/0: an object entry is a JSON object"}},
        {R"({"format": 1, "objects": [{"position": [0, 0, 0]}]})",
         {"/objects/0 (object \"(unnamed)\"): missing \"name\""}},
        {R"({"format": 1, "objects": [{"name": ""}]})", {"/objects/0/name", "non-empty string"}},
        {R"({"format": 1, "objects": [{"name": "A/B"}]})", {"cannot contain '/'"}},
        {R"({"format": 1, "objects": [{"name": "A", "postion": [0, 0, 0]}]})",
         {"/objects/0/postion (object \"A\"): unknown key \"postion\""}},
        {R"({"format": 1, "objects": [{"name": "A", "position": [0, "up", 0]}]})",
         {"/objects/0/position (object \"A\")", "[1] is string"}},
        {R"({"format": 1, "objects": [{"name": "A", "scale": [1, 1]}]})",
         {"/objects/0/scale", "array of 3 numbers"}},
        {R"({"format": 1, "objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
         {"/objects/0/position", "out of range"}},
        {R"({"format": 1, "objects": [{"name": "A", "rotation": [0, 0, 0], "quaternion": [0, 0, 0, 1]}]})",
         {"/objects/0 (object \"A\"): give either \"rotation\" or \"quaternion\""}},
        {R"({"format": 1, "objects": [{"name": "A", "quaternion": [0, 0, 0, 0]}]})",
         {"/objects/0/quaternion", "neither zero"}},
        {R"({"format": 1, "objects": [{"name": "A", "tag": 5}]})", {"/objects/0/tag"}},
        {R"({"format": 1, "objects": [{"name": "A", "active": "yes"}]})",
         {"/objects/0/active", "true or false"}},
        {R"({"format": 1, "objects": [{"name": "A", "children": {}}]})",
         {"/objects/0/children", "array of objects"}},
        {R"({"format": 1, "objects": [{"name": "A", "id": "a b"}]})",
         {"/objects/0/id", "\"id\" must be"}},
        {R"({"format": 1, "objects": [{"name": "A", "id": "x"}, {"name": "B", "children": [{"name": "C", "id": "x"}]}]})",
         {"/objects/1/children/0/id (object \"B/C\"): duplicate id \"x\" (also used at "
          "/objects/0)"}},
        {R"({"format": 1, "objects": [{"name": "A", "name": "B"}]})",
         {"/objects/0/name", "duplicate key \"name\""}},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"/objects/0/components/0/type (object \"A\"): unknown component type \"Nope\""}},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"fields": {}}]}]})",
         {"/objects/0/components/0 (object \"A\"): missing \"type\""}},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Marker", "enabled": 0}]}]})",
         {"/objects/0/components/0/enabled"}},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Marker", "fields": []}]}]})",
         {"/objects/0/components/0/fields", "JSON object"}},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Marker", "state": 1}]}]})",
         {"/objects/0/components/0/state", "unknown key"}},
        {R"({"format": 1, "objects": [{"name": "A", "components": {"type": "Marker"}}]})",
         {"/objects/0/components", "must be an array"}},
    };
    for (const FileErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        // All errors are joined into one string, so the words of a case may be spread over several
        // errors.
        const std::string errors = joined(errorsOf(c.text));
        ASSERT_FALSE(errors.empty());
        // Checks the file name at the start of the joined text, which is the start of the first
        // error only.
        EXPECT_EQ(errors.rfind(std::string(kTestFile) + ": ", 0), 0u) << errors;
        // validUtf8 changes nothing in well-formed text, so equality means that no malformed byte
        // from the scene got into a message. The case with \xff\xfe depends on this.
        EXPECT_EQ(validUtf8(errors), errors);
        for (const auto& word : c.words)
            EXPECT_NE(errors.find(word), std::string::npos)
                << "missing: " << word << "\nin: " << errors;
    }
}

// Spreads six independent faults over several objects and depths. Checking has to go on after an
// unknown type, after an object without a name and inside an object whose id is a duplicate, and
// it must report both bad fields of the same Probe.
TEST(SceneValidation, EveryErrorOfTheFileIsReportedNotJustTheFirst) {
    const std::string text = R"({"format": 1, "objects": [
      {"name": "A", "components": [{"type": "Nope"}]},
      {"position": [0, 0, 0]},
      {"name": "B", "id": "b", "children": [
        {"name": "C", "id": "b", "components": [{"type": "Marker", "fields": {"limit": "high"}}]},
        {"name": "D", "components": [{"type": "Probe", "fields": {"target": "@zz", "speed": true}}]}]}]})";
    const auto errors = errorsOf(text);
    const std::string all = joined(errors);
    // One error each for the type "Nope", the missing name, the second "b", the text in limit, the
    // reference "@zz" and the boolean speed. A higher count would mean that one fault was reported
    // twice or that a builder came back.
    EXPECT_EQ(errors.size(), 6u) << all;
    for (const char* word :
         {"unknown component type \"Nope\"", "missing \"name\"", "duplicate id \"b\"",
          "Marker.limit (integer): expected an integer", "\"@zz\" names no object",
          "Probe.speed (number): expected a number"}) {
        // Searches the joined text, so the order in which the errors are listed is left open.
        EXPECT_NE(all.find(word), std::string::npos) << "missing: " << word << "\nin: " << all;
    }
}

// Each of the 130 objects has a number as its tag and so yields one error. With a limit of 100,
// the result is 100 errors and one closing line that counts the other 30. The exact count also
// shows that siblings sharing the name "N" are no error of their own.
TEST(SceneValidation, AFileWithVeryManyErrorsListsTheFirstOnesAndCountsTheRest) {
    std::string text = R"({"format": 1, "objects": [)";
    // The comma goes before every object but the first; a trailing one would make the text bad
    // JSON and leave a syntax error in place of the 130 tag errors.
    for (int i = 0; i < 130; ++i)
        text += std::string(i ? "," : "") + R"({"name": "N", "tag": 0})";
    text += "]}";
    SceneLimits limits;
    // Set explicitly so that the numbers below do not depend on the default limit.
    limits.maxErrors = 100;
    const auto errors = errorsOf(text, limits);
    // 101 is 100 listed errors plus the summary line. It guards back(), which must not be called
    // on an empty vector.
    ASSERT_EQ(errors.size(), 101u);
    EXPECT_NE(errors.back().find("30 more errors not shown"), std::string::npos) << errors.back();
}

}  // namespace
}  // namespace cr::test

namespace cr::test {
namespace {

// Each byte that is not part of a well-formed sequence becomes one "?", so the output has as many
// bytes as the input.
TEST(SceneValidation, MessageTextKeepsWellFormedUtf8AndReplacesEverythingElse) {
    // The valid case holds sequences of two, three and four bytes. A truncated sequence costs only
    // its own bytes: after a lone \xc3 the "A" survives. That literal is written in two pieces
    // because "A" is a hex digit and would otherwise be read as part of the \xc3 escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xb4", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xb4"},
        {"\xff\xfe", "??"},
        {"\xc0\xaf", "??"},            // overlong '/'
        {"\xe0\x80\xaf", "???"},       // overlong, three bytes
        {"\xed\xa0\x80", "???"},       // a surrogate
        {"\xf4\x90\x80\x80", "????"},  // above U+10FFFF
        {"ab\xe2\x82", "ab??"},        // cut short at the end
        {"\xc3"
         "A",
         "?A"},  // continuation missing
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(validUtf8(in), out);
}

}  // namespace
}  // namespace cr::test
