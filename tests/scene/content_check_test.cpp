// The content check loads every scene of the build list and asks each component's expectations.
#include <gtest/gtest.h>

#include "platform/scene/content_check.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// Puts each problem on a line of its own for the output of a failing assertion; an empty list
// gives an empty string.
std::string problemsText(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (const auto& p : problems)
        out += p.toString() + "\n";
    return out;
}

// The three scenes cover three outcomes: everything holds, expectations fail, and the file cannot
// be loaded. Problems come in build list order and, inside weak.json, in object order, which the
// indexed checks below depend on.
TEST(ContentCheck, ReportsEveryFailingExpectationAndBrokenSceneWithFileAndObject) {
    useTestSoundCatalog();
    ScratchDir dir;
    dir.write("scenes/build_list.json", R"({"scenes": [
        {"name": "Good", "index": 0, "file": "good.json"},
        {"name": "Weak", "index": 1, "file": "weak.json"},
        {"name": "Broken", "index": 2, "file": "broken.json"}]})");
    dir.write("scenes/good.json", R"({"format": 1, "objects": [
        {"name": "Post", "components": [{"type": "Marker", "fields": {"limit": 3}}]}]})");
    // Expectations hold for objects in inactive parts and disabled components alike.
    dir.write("scenes/weak.json", R"({"format": 1, "objects": [
        {"name": "Arena", "active": false, "children": [
          {"name": "Post", "components": [{"type": "Marker", "enabled": false, "fields": {"limit": 0}}]},
          {"name": "Gate", "components": [{"type": "Gate", "fields": {"swingDegrees": 200}}]}]}]})");
    // The unknown type is an error of reading the scene rather than a failed expectation, yet it
    // has to land in the same list.
    dir.write("scenes/broken.json",
              R"({"format": 1, "objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");

    std::vector<ContentProblem> problems;
    EXPECT_FALSE(checkContent(dir.path(), problems));
    const std::string text = problemsText(problems);
    // Stops the test on a wrong count, because the lines below index up to problems[2].
    ASSERT_EQ(problems.size(), 3u) << text;
    EXPECT_EQ(problems[0].file, "scenes/weak.json");
    EXPECT_EQ(problems[0].object, "Arena/Post");
    // Pins the whole line once: file, object path, component type and the words of the
    // expectation.
    EXPECT_EQ(
        problems[0].toString(),
        "scenes/weak.json: object \"Arena/Post\": Marker: \"limit is positive\" does not hold");
    EXPECT_EQ(problems[1].object, "Arena/Gate");
    // The 200 degrees of the Gate are past the half turn of 180.
    EXPECT_NE(problems[1].message.find("swings less than a half turn"), std::string::npos);
    EXPECT_EQ(problems[2].file, "scenes/broken.json");
    EXPECT_EQ(problems[2].object, "X");
    // The place counts from zero: the first object, its first component, the "type" value.
    EXPECT_NE(problems[2].message.find("/objects/0/components/0/type: unknown component type"),
              std::string::npos)
        << text;
}

// The Gate here gives no fields, so its defaults have to meet its own expectations as well.
TEST(ContentCheck, ContentThatHoldsEverythingHasNoProblems) {
    ScratchDir dir;
    dir.write("scenes/build_list.json",
              R"({"scenes": [{"name": "Good", "index": 0, "file": "good.json"}]})");
    dir.write("scenes/good.json", R"({"format": 1, "objects": [
        {"name": "Post", "components": [{"type": "Marker", "fields": {"limit": 3}}, {"type": "Gate"}]}]})");
    std::vector<ContentProblem> problems;
    EXPECT_TRUE(checkContent(dir.path(), problems)) << problemsText(problems);
    EXPECT_TRUE(problems.empty());
}

TEST(ContentCheck, ABrokenBuildListIsAProblemToo) {
    ScratchDir dir;
    dir.write("scenes/build_list.json",
              R"({"scenes": [{"name": "A", "index": 0, "file": "../a.json"}]})");
    std::vector<std::string> lines;
    // This overload gives finished lines of text in place of ContentProblem values.
    EXPECT_FALSE(checkContent(dir.path(), lines));
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the line
    // begins with this text. Whatever follows it is left open.
    EXPECT_EQ(lines[0].rfind("scenes/build_list.json: /scenes/0/file: \"../a.json\" leaves the "
                             "scenes folder",
                             0),
              0u)
        << lines[0];
}

// The check reads the parts that scenes instance, and their objects answer to expectations too.
TEST(ContentCheck, ChecksThePartsEachSceneInstances) {
    ScratchDir dir;
    dir.write("scenes/build_list.json", R"({"scenes": [
        {"name": "Weak", "index": 0, "file": "weak.json"},
        {"name": "Broken", "index": 1, "file": "broken.json"}]})");
    dir.write("scenes/parts/post.json", R"({"format": 1, "objects": [
        {"id": "post", "name": "Post", "components": [{"type": "Marker", "fields": {"limit": 3}}]}]})");
    // The part's own limit of 3 holds. The override lays 0 over it for the second instance only,
    // so "Good" stays silent and the problem carries the path through the instance, "Weak/Post".
    dir.write("scenes/weak.json", R"({"format": 1, "objects": [
        {"name": "Good", "instance": "parts/post"},
        {"name": "Weak", "instance": "parts/post", "overrides": {"@post": {"Marker": {"limit": 0}}}}]})");
    dir.write("scenes/broken.json",
              R"({"format": 1, "objects": [{"name": "A", "instance": "parts/gone"}]})");
    std::vector<std::string> lines;
    EXPECT_FALSE(checkContent(dir.path(), lines));
    ASSERT_EQ(lines.size(), 2u) << joined(lines);
    EXPECT_EQ(
        lines[0],
        "scenes/weak.json: object \"Weak/Post\": Marker: \"limit is positive\" does not hold");
    EXPECT_EQ(lines[1].rfind("scenes/broken.json: object \"A\": /objects/0/instance: part "
                             "\"parts/gone\": cannot read the part",
                             0),
              0u)
        << lines[1];
}

}  // namespace
}  // namespace cr::test
