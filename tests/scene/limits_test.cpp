// Scene files beyond the limits are refused with a clear error, before anything large is built.
#include <gtest/gtest.h>

#include "scene_test_util.h"

namespace cr::test {
namespace {

// Nests `depth` objects named L through their "children" and puts one Leaf innermost, so the text
// holds depth + 1 objects and `depth` arrays of children. Each L adds two levels of JSON, its
// object and its array: a depth of 40 gives 2 + 80 + 1 = 83 levels, past the default 64.
std::string chainOfChildren(int depth) {
    std::string text = R"({"format": 1, "objects": [)";
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "L", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text + "]}";
}

// Writes a flat list, with a comma before each object but the first. An object takes 13 bytes and
// the text around the list 28, so 10 objects with their 9 commas make 167 bytes.
std::string objects(int count) {
    std::string text = R"({"format": 1, "objects": [)";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"({"name": "O"})";
    return text + "]}";
}

struct LimitCase {
    const char* what;
    std::string text;
    SceneLimits limits;
    // Fragments that must each occur somewhere in the joined errors; their order doesn't matter.
    std::vector<std::string> words;
};

// Changes one limit and keeps the defaults for the rest, so that a case is refused for the limit
// it names. The plain function pointer takes only lambdas without captures.
SceneLimits with(void (*change)(SceneLimits&)) {
    SceneLimits l;
    change(l);
    return l;
}

TEST(SceneFileLimits, ContentBeyondEachLimitIsRefused) {
    const LimitCase cases[] = {
        {"file size",
         objects(10),
         with([](SceneLimits& l) { l.maxFileBytes = 64; }),
         {"bytes, beyond the limit of 64"}},
        {"JSON depth (a million brackets)",
         std::string(1000000, '['),
         SceneLimits{},
         {"JSON nested deeper than 64 levels"}},
        {"JSON depth within the objects",
         chainOfChildren(40),
         SceneLimits{},
         {"nested deeper than 64", "/objects/0/children/0/children/0"}},
        {"tree depth",
         chainOfChildren(4),
         with([](SceneLimits& l) { l.maxTreeDepth = 3; }),
         {"/objects/0/children/0/children/0/children/0/children (object \"L/L/L/L\")",
          "children nested deeper than 3"}},
        {"array length",
         R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"numbers": [1,2,3,4,5,6,7,8,9]}}]}]})",
         with([](SceneLimits& l) { l.maxArrayLength = 8; }),
         {"/objects/0/components/0/fields/numbers/8", "array of more than 8 entries"}},
        {"object members",
         R"({"format": 1, "objects": [], "a": 1, "b": 2, "c": 3})",
         with([](SceneLimits& l) { l.maxArrayLength = 2; }),
         {"more than 2 members"}},
        {"object count",
         objects(5),
         with([](SceneLimits& l) { l.maxObjects = 4; }),
         {"/objects/4", "more than 4 objects"}},
        {"name length",
         R"({"format": 1, "objects": [{"name": ")" + std::string(200, 'n') + R"("}]})",
         SceneLimits{},
         {"/objects/0/name", "longer than 128 bytes"}},
        {"tag length",
         R"({"format": 1, "objects": [{"name": "A", "tag": ")" + std::string(129, 't') + R"("}]})",
         SceneLimits{},
         {"/objects/0/tag", "at most 128 bytes"}},
        {"value count",
         objects(20),
         with([](SceneLimits& l) { l.maxJsonValues = 30; }),
         {"more than 30 JSON values"}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = joined(errorsOf(c.text, c.limits));
        // A case that gives no error ends the whole test here, while a missing word below is
        // reported and the loop goes on.
        ASSERT_FALSE(errors.empty());
        for (const auto& word : c.words)
            EXPECT_NE(errors.find(word), std::string::npos)
                << "missing: " << word << "\nin: " << errors;
    }
}

TEST(SceneFileLimits, ContentRightAtTheLimitsLoads) {
    SceneLimits limits;
    limits.maxObjects = 5;
    // A chain of 4 has four arrays of children and five objects, so it sits exactly on both
    // limits. With a depth limit of 3 the same text is refused above.
    limits.maxTreeDepth = 4;
    EXPECT_TRUE(errorsOf(objects(5), limits).empty()) << joined(errorsOf(objects(5), limits));
    EXPECT_TRUE(errorsOf(chainOfChildren(4), limits).empty());
}

TEST(SceneFileLimits, AFileOnDiskBeyondTheSizeLimitIsNotRead) {
    ScratchDir dir;
    // 1000 objects come to 14027 bytes, well past the limit of 1000 set below.
    dir.write("scenes/big.json", objects(1000));
    SceneLimits limits;
    limits.maxFileBytes = 1000;
    std::vector<SceneError> errors;
    EXPECT_FALSE(
        prepareSceneFile(dir.path() / "scenes/big.json", "scenes/big.json", errors, limits));
    // Stops the test unless there is exactly one error, since the lines below index errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].toString().find("scenes/big.json: the file is"), std::string::npos)
        << errors[0].toString();
    EXPECT_NE(errors[0].message.find("beyond the limit of 1000"), std::string::npos);
}

TEST(SceneFileLimits, ADirectoryOrMissingFileIsAnErrorNotACrash) {
    ScratchDir dir;
    for (const char* name : {"scenes", "scenes/none.json"}) {
        SCOPED_TRACE(name);
        std::vector<SceneError> errors;
        EXPECT_FALSE(prepareSceneFile(dir.path() / name, name, errors));
        // Guards the index below, and also checks that one unreadable path isn't reported twice.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find("cannot read the scene"), std::string::npos);
    }
}

}  // namespace
}  // namespace cr::test
