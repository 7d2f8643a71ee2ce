// Scene objects that instance part files: transforms compose, ids stay inside each instance,
// overrides lay values over the part's, and every error and limit holds through instances.
#include <gtest/gtest.h>

#include <map>

#include "platform/scene/build_list.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// One root "Fence": "Fence/Top" (id "top") carries a Probe aimed at the Marker of its own
// "Fence/Post" (id "post").
const char* kFence = R"({"format": 1, "objects": [{"name": "Fence", "children": [
    {"id": "top", "name": "Top", "position": [0, 1, 1], "components": [
      {"type": "Probe", "fields": {"count": 1, "label": "part", "marker": "@post"}}]},
    {"id": "post", "name": "Post", "components": [{"type": "Marker", "fields": {"limit": 2}}]}]}]})";

// Wraps comma-separated object texts into a whole file. Parts and scenes share one format, so the
// tests use it for both; empty text gives an empty object list.
std::string scene(const std::string& objects) {
    return R"({"format": 1, "objects": [)" + objects + "]}";
}

using Files = std::map<std::string, std::string>;  // name in the scenes folder -> text

// Part files in a scratch scenes folder, read as the game reads them.
class Parts {
  public:
    explicit Parts(const Files& files) {
        for (const auto& [name, text] : files)
            dir_.write("scenes/" + name + ".json", text);
    }
    // The reader is built on the folder that dir_ holds, so the tests keep the Parts object while
    // they load through it.
    PartReader reader() const { return partsInFolder(dir_.path() / "scenes"); }
    const ScratchDir& dir() const { return dir_; }

  private:
    ScratchDir dir_;
};

// Gives null both for a path that names no object and for an object without a Probe, and leaves
// the check to the caller.
Probe* probeAt(SceneWorld& w, const std::string& path) {
    Entity* e = w.at(path);
    return e ? e->component<Probe>() : nullptr;
}

// The first instance reads the part, the later ones copy that reading: a path inside each
// instance names that instance's own object, and the scene's paths reach into every copy.
TEST(SceneInstances, PathsNameEachCopiedInstancesOwnObjects) {
    Parts parts(Files{{"parts/fence", kFence}});
    SceneWorld w;
    // The judge comes before the fences and names the third one first, so both paths point forward
    // in the file and mixed-up copies would show in the order.
    std::string objects = R"({"name": "Judge", "components": [{"type": "Probe", "fields": {
        "targets": ["@/Fence3/Fence/Post", "@/Fence1/Fence/Post"]}}]})";
    // The counts are 10, 20 and 30, all different from the part's own 1, so an override that lands
    // on the wrong copy cannot pass. Its path starts inside the part, at "@/Fence/Top", without
    // the name of the instance.
    for (int n = 1; n <= 3; ++n) {
        objects +=
            R"(, {"name": "Fence)" + std::to_string(n) +
            R"(", "instance": "parts/fence", "overrides": {"@/Fence/Top": {"Probe": {"count": )" +
            std::to_string(10 * n) + "}}}}";
    }
    ASSERT_TRUE(w.load("Course", scene(objects), parts.reader())) << w.logText();
    for (int n = 1; n <= 3; ++n) {
        Probe* top = probeAt(w, "Fence" + std::to_string(n) + "/Fence/Top");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->count, 10 * n) << "Fence" << n;
    }
    Probe* judge = probeAt(w, "Judge");
    ASSERT_NE(judge, nullptr);
    ASSERT_EQ(judge->targets.size(), 2u);
    EXPECT_EQ(judge->targets[0].get(), w.at("Fence3/Fence/Post"));
    EXPECT_EQ(judge->targets[1].get(), w.at("Fence1/Fence/Post"));
}

// Both fences instance the same part, but only the first overrides it, so the second shows what
// the part gives by itself. In a chain such as "@fence1/post" the first id is the scene's and the
// second the part's.
TEST(SceneInstances, ComposeTransformsKeepIdsPerInstanceAndApplyOverrides) {
    Parts parts(Files{{"parts/fence", kFence}});
    SceneWorld w;
    ASSERT_TRUE(w.load("Course", scene(R"(
        {"id": "judge", "name": "Judge", "components": [{"type": "Probe", "fields": {
          "targets": ["@fence1/post", "@/Fence2/Fence/Top", "@fence1"]}}]},
        {"id": "fence1", "name": "Fence1", "instance": "parts/fence", "position": [10, 0, 0],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "overrides": {"@top": {"Probe": {"count": 7, "target": "@judge"}}}},
        {"id": "fence2", "name": "Fence2", "instance": "parts/fence"})"),
                       parts.reader()))
        << w.logText();

    // Top sits at (0, 1, 1) in the part: scaled by 2, turned a quarter clockwise, moved by 10.
    const glm::vec3 top = w.at("Fence1/Fence/Top")->position();
    // In numbers: (0, 1, 1) scaled is (0, 2, 2), the turn about y carries the 2 from z to x and
    // gives (2, 2, 0), and the move gives (12, 2, 0). The tolerance covers rounding in the
    // rotation.
    EXPECT_NEAR(top.x, 12.0f, 1e-4f);
    EXPECT_NEAR(top.y, 2.0f, 1e-4f);
    EXPECT_NEAR(top.z, 0.0f, 1e-4f);

    Probe* first = probeAt(w, "Fence1/Fence/Top");
    Probe* second = probeAt(w, "Fence2/Fence/Top");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->count, 7);                     // overridden
    EXPECT_EQ(first->label, "part");                // kept from the part
    EXPECT_EQ(first->target.get(), w.at("Judge"));  // an override's reference is the scene's
    EXPECT_EQ(second->count, 1);
    // The part sets no target, and the first fence's override must not reach this copy.
    EXPECT_EQ(second->target.get(), nullptr);
    // "@post" inside the part is each instance's own post.
    EXPECT_EQ(first->marker.get(), w.at("Fence1/Fence/Post")->component<Marker>());
    EXPECT_EQ(second->marker.get(), w.at("Fence2/Fence/Post")->component<Marker>());
    // Rules out one shared Marker, or null twice, which the two checks above would accept.
    EXPECT_NE(first->marker.get(), second->marker.get());

    Probe* judge = probeAt(w, "Judge");
    ASSERT_EQ(judge->targets.size(), 3u);
    EXPECT_EQ(judge->targets[0].get(), w.at("Fence1/Fence/Post"));
    EXPECT_EQ(judge->targets[1].get(), w.at("Fence2/Fence/Top"));
    // An instance's id with no further step names the object that holds the instance, not the
    // part's root "Fence".
    EXPECT_EQ(judge->targets[2].get(), w.at("Fence1"));
}

// Three layers set the same Probe of F2: the fence part gives count 1 and label "part", the course
// part 2 and "course", the scene only count 3. The result is 3 with "course", since a layer
// replaces just the fields it names. F1 has no overrides and keeps 1 and "part".
TEST(SceneInstances, NestedInstancesResolveIdChainsAndTheOutermostOverrideWins) {
    Parts parts(Files{{"parts/fence", kFence}, {"parts/course", R"({"format": 1, "objects": [
                    {"id": "f1", "name": "F1", "instance": "parts/fence", "position": [0, 0, 5]},
                    {"id": "f2", "name": "F2", "instance": "parts/fence", "position": [0, 0, 10],
                     "overrides": {"@top": {"Probe": {"count": 2, "label": "course"}}}}]})"}});
    SceneWorld w;
    // Each id in a chain is looked up in the file that the step before it instances:
    // "@course3/f2/post" goes from this scene to the course part and on to the fence part. The
    // override's "@f2/top" starts one file further in, because it already applies to the inside of
    // Course3.
    ASSERT_TRUE(w.load("Play", scene(R"(
        {"id": "course3", "name": "Course3", "instance": "parts/course", "position": [100, 0, 0],
         "overrides": {"@f2/top": {"Probe": {"count": 3}}}},
        {"name": "Manager", "components": [{"type": "Probe", "fields": {
          "target": "@course3/f2/post", "targets": ["@course3"]}}]})"),
                       parts.reader()))
        << w.logText();

    Probe* f2 = probeAt(w, "Course3/F2/Fence/Top");
    Probe* f1 = probeAt(w, "Course3/F1/Fence/Top");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->count, 3);
    EXPECT_EQ(f2->label, "course");
    EXPECT_EQ(f1->count, 1);
    EXPECT_EQ(f1->label, "part");
    EXPECT_EQ(f2->marker.get(), w.at("Course3/F2/Fence/Post")->component<Marker>());
    const glm::vec3 top = w.at("Course3/F2/Fence/Top")->position();
    // The scene moves the course by 100 in x. In z, F2 moves by 10 and Top adds its own 1, which
    // gives 11.
    EXPECT_NEAR(top.x, 100.0f, 1e-4f);
    EXPECT_NEAR(top.z, 11.0f, 1e-4f);

    Probe* manager = probeAt(w, "Manager");
    EXPECT_EQ(manager->target.get(), w.at("Course3/F2/Fence/Post"));
    ASSERT_EQ(manager->targets.size(), 1u);
    EXPECT_EQ(manager->targets[0].get(), w.at("Course3"));
}

struct BrokenCase {
    const char* what;
    std::string objects;
    // Each text must occur somewhere in the joined errors, so they may come from different errors
    // of the same scene.
    std::vector<std::string> words;
    std::size_t count = 0;  // the number of errors, when it matters
};

TEST(SceneInstances, BrokenInstancesAreRefusedNamingTheInstancingPlaceAndThePart) {
    // All cases share this folder, though several of its parts are broken. A case sees only the
    // faults of the parts it instances: the one with the missing part still counts a single error.
    Parts parts(Files{
        {"parts/fence", kFence},
        {"parts/self",
         R"({"format": 1, "objects": [{"name": "Again", "instance": "parts/self"}]})"},
        {"parts/ping", R"({"format": 1, "objects": [{"name": "Pong", "instance": "parts/pong"}]})"},
        {"parts/pong", R"({"format": 1, "objects": [{"name": "Ping", "instance": "parts/ping"}]})"},
        {"parts/bad_field", R"({"format": 1, "objects": [{"name": "B", "components": [
            {"type": "Probe", "fields": {"speed": "fast"}}]}]})"},
        {"parts/holder",
         R"({"format": 1, "objects": [{"name": "H", "instance": "parts/bad_field"}]})"},
        {"parts/bad_json", R"({"format": 1, "objects": [)"},
        {"parts/outside_ref", R"({"format": 1, "objects": [{"name": "O", "components": [
            {"type": "Probe", "fields": {"target": "@judge"}}]}]})"},
        {"test", scene("")},  // the scene's own file, for a scene that instances itself
    });
    // An error is placed in the file that holds the fault, as a path of keys and zero-based
    // indexes, and an error in a part adds the places that instanced it, innermost first. A slash
    // inside a key is written ~1, so the override key "@/Fence/Top" reads "@~1Fence~1Top". Where
    // one part is instanced twice, "A/B" is the object B inside instance A, not the second
    // instance, whose copy of the fault is not listed again.
    const BrokenCase cases[] = {
        {"a missing part",
         R"({"name": "F", "instance": "parts/none"})",
         {"scenes/test.json: /objects/0/instance (object \"F\"): part \"parts/none\": cannot "
          "read the part: ",
          "parts/none.json does not exist"},
         1},
        {"a part name leaving the folder",
         R"({"name": "F", "instance": "../secret"})",
         {"/objects/0/instance (object \"F\"): \"instance\" names a part file inside the scenes "
          "folder"}},
        {"a part that instances itself",
         R"({"name": "S", "instance": "parts/self"})",
         {"scenes/parts/self.json: /objects/0/instance (object \"S/Again\"): \"parts/self\" makes "
          "an instance cycle: scenes/test.json -> scenes/parts/self.json -> "
          "scenes/parts/self.json (instanced at scenes/test.json: /objects/0/instance)"},
         1},
        {"two parts that instance each other",
         R"({"name": "S", "instance": "parts/ping"})",
         {"scenes/test.json -> scenes/parts/ping.json -> scenes/parts/pong.json -> "
          "scenes/parts/ping.json"},
         1},
        {"a scene that instances itself",
         R"({"name": "Me", "instance": "test"})",
         {"\"test\" makes an instance cycle: scenes/test.json -> scenes/test.json"},
         1},
        {"an error inside a part instanced twice is listed once",
         R"({"name": "A", "instance": "parts/bad_field"}, {"name": "B", "instance": "parts/bad_field"})",
         {"scenes/parts/bad_field.json: /objects/0/components/0/fields/speed (object \"A/B\"): "
          "Probe.speed (number): expected a number (instanced at scenes/test.json: "
          "/objects/0/instance)"},
         1},
        {"an error two instances deep names both places",
         R"({"name": "A", "instance": "parts/holder"})",
         {"(object \"A/H/B\")",
          "(instanced at scenes/parts/holder.json: /objects/0/instance, "
          "instanced at scenes/test.json: /objects/0/instance)"}},
        {"a part that is not JSON",
         R"({"name": "A", "instance": "parts/bad_json"})",
         {"scenes/parts/bad_json.json: bad JSON",
          "(instanced at scenes/test.json: /objects/0/instance)"}},
        {"a part cannot see the scene's ids",
         R"({"id": "judge", "name": "Judge"}, {"name": "A", "instance": "parts/outside_ref"})",
         {"scenes/parts/outside_ref.json: /objects/0/components/0/fields/target (object \"A/O\")",
          "\"@judge\" names no object of this file"}},
        {"an override of an unknown field",
         R"({"name": "F", "instance": "parts/fence", "overrides": {"@top": {"Probe": {"nope": 1}}}})",
         {"scenes/test.json: /objects/0/overrides/@top/Probe/nope (object \"F/Fence/Top\"): Probe "
          "has no field \"nope\" (its fields: \"count\", \"speed\""}},
        {"an override of the wrong type, addressed by path",
         R"({"name": "F", "instance": "parts/fence", "overrides": {"@/Fence/Top": {"Probe": {"count": "many"}}}})",
         {"scenes/test.json: /objects/0/overrides/@~1Fence~1Top/Probe/count (object "
          "\"F/Fence/Top\"): Probe.count (integer): expected an integer"}},
        {"an override of an unknown component type",
         R"({"name": "F", "instance": "parts/fence", "overrides": {"@top": {"Probo": {}}}})",
         {"/objects/0/overrides/@top/Probo (object \"F/Fence/Top\"): unknown component type "
          "\"Probo\""}},
        {"an override of a component the object does not carry",
         R"({"name": "F", "instance": "parts/fence", "overrides": {"@post": {"Probe": {"count": 1}}}})",
         {"(object \"F/Fence/Post\"): no Probe component to override (it has: Marker)"}},
        {"an override of no object",
         R"({"name": "F", "instance": "parts/fence", "overrides": {"@judge": {"Probe": {}}}})",
         {"/objects/0/overrides/@judge (object \"F\"): no object to override in "
          "scenes/parts/fence.json: \"@judge\" names no object of this file (no id \"judge\")"}},
        {"overrides without an instance",
         R"({"name": "F", "overrides": {}})",
         {"/objects/0/overrides (object \"F\"): \"overrides\" needs an \"instance\""}},
        {"references into an instance that name nothing",
         R"({"id": "f", "name": "F", "instance": "parts/fence"},
            {"name": "J", "components": [{"type": "Probe", "fields": {"targets": ["@f/nobody"], "target": "@f/top/x"}}]})",
         {"\"@f/nobody\" names no object of the instance \"@f\" (scenes/parts/fence.json) (no id "
          "\"nobody\")",
          "\"@f/top/x\": \"@f/top\" (object \"F/Fence/Top\") instances no part"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty braces keep the default limits. The scene text goes by the name
        // scenes/test.json in the errors, which is the file "test" of the folder above; that is
        // how a scene can instance itself.
        const std::vector<std::string> errors = errorsOf(scene(c.objects), {}, parts.reader());
        const std::string text = joined(errors);
        ASSERT_FALSE(errors.empty());
        // A count of zero leaves the number of errors unchecked.
        if (c.count) {
            EXPECT_EQ(errors.size(), c.count) << text;
        }
        for (const auto& word : c.words)
            EXPECT_NE(text.find(word), std::string::npos)
                << "missing: " << word << "\nin: " << text;
    }

    // Scene text read with no scenes folder behind it has nowhere to find parts.
    EXPECT_NE(joined(errorsOf(scene(R"({"name": "F", "instance": "parts/fence"})")))
                  .find("this scene cannot instance parts"),
              std::string::npos);
}

// Joins the copies with commas in between and none in front. They all share one name, which does
// no harm as long as nothing refers to them by path.
std::string manyObjects(int count, const std::string& object) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + object;
    return text;
}

// "parts/d<i>" instances "parts/d<i+1>" up to "parts/d<last>", which holds one plain object.
Files chainOfParts(int last) {
    Files files;
    // With a last of 3 this writes d0, d1 and d2, each instancing the next, and the plain d3
    // follows after the loop: four files, three links.
    for (int i = 0; i < last; ++i) {
        files["parts/d" + std::to_string(i)] =
            scene(R"({"name": "D", "instance": "parts/d)" + std::to_string(i + 1) + R"("})");
    }
    files["parts/d" + std::to_string(last)] = scene(R"({"name": "End"})");
    return files;
}

// Where a block ends by letting the same scene through, the limit it uses is the smallest that
// does, so a limit that is off by one shows on either side.
TEST(SceneInstances, LimitsCountOverEveryInstanceAndFile) {
    {
        SCOPED_TRACE("a part of 1000 objects instanced 1000 times");
        // In full this would be 1,001,000 objects: the scene's 1000 and 1000 more in each
        // instance. The single error shows that reading does not go on to report every object past
        // the limit.
        Parts parts(Files{{"parts/big", scene(manyObjects(1000, R"({"name": "O"})"))}});
        const auto errors =
            errorsOf(scene(manyObjects(1000, R"({"name": "I", "instance": "parts/big"})")), {},
                     parts.reader());
        ASSERT_EQ(errors.size(), 1u) << joined(errors);
        // Which object crosses the limit is left open, in the part and in the scene alike.
        EXPECT_NE(errors[0].find("scenes/parts/big.json: /objects/"), std::string::npos);
        EXPECT_NE(errors[0].find("more than 10000 objects (counting every instance's objects) is "
                                 "beyond the limit (instanced at scenes/test.json: /objects/"),
                  std::string::npos)
            << errors[0];
    }
    {
        SCOPED_TRACE("instance depth");
        // The scene's instance of d0 is the first level, d0 to d1 the second, d1 to d2 the third
        // and d2 to d3 the fourth. With a limit of 3 the fault therefore lies in d2, at the object
        // reached through four names "D".
        Parts parts(chainOfParts(3));
        SceneLimits limits;
        limits.maxInstanceDepth = 3;
        const std::string text = scene(R"({"name": "D", "instance": "parts/d0"})");
        const std::string errors = joined(errorsOf(text, limits, parts.reader()));
        EXPECT_NE(errors.find("scenes/parts/d2.json: /objects/0/instance (object \"D/D/D/D\"): "
                              "instances nested deeper than 3 levels is beyond the limit"),
                  std::string::npos)
            << errors;
        // The chain needs exactly four levels, and a depth equal to the limit is allowed.
        limits.maxInstanceDepth = 4;
        EXPECT_EQ(joined(errorsOf(text, limits, parts.reader())), "");
    }
    {
        SCOPED_TRACE("object tree depth through an instance");
        // Levels count the steps below a root object and run on through an instance: A is 0, B 1,
        // R 2 and C 3. Under a limit of 2, C is one too deep, and the error is placed at R's
        // "children" in the part's file.
        Parts parts(Files{{"parts/tall", scene(R"({"name": "R", "children": [{"name": "C"}]})")}});
        SceneLimits limits;
        limits.maxTreeDepth = 2;
        const std::string errors = joined(errorsOf(
            scene(R"({"name": "A", "children": [{"name": "B", "instance": "parts/tall"}]})"),
            limits, parts.reader()));
        EXPECT_NE(errors.find("scenes/parts/tall.json: /objects/0/children (object \"A/B/R\"): "
                              "children nested deeper than 2 levels"),
                  std::string::npos)
            << errors;
        // A part read without fault near the root is still too deep further down.
        const std::string twice = joined(errorsOf(scene(R"({"name": "S", "instance": "parts/tall"},
                     {"name": "A", "children": [{"name": "B", "instance": "parts/tall"}]})"),
                                                  limits, parts.reader()));
        // Under S the part's R is at level 1 and C at 2, which fits; under A and B the same C is
        // at 3. Depth thus has to be checked at each place that uses a part, not once per file.
        EXPECT_NE(twice.find("(object \"A/B/R\"): children nested deeper than 2 levels"),
                  std::string::npos)
            << twice;
        EXPECT_EQ(twice.find("\"S/R\""), std::string::npos) << twice;
        limits.maxTreeDepth = 3;
        EXPECT_EQ(
            joined(errorsOf(
                scene(R"({"name": "A", "children": [{"name": "B", "instance": "parts/tall"}]})"),
                limits, parts.reader())),
            "");
    }
    {
        SCOPED_TRACE("JSON values and bytes over the scene's files together");
        const std::string part = scene(R"({"name": "P"}, {"name": "Q"})");
        const std::string text = scene(R"({"name": "A", "instance": "parts/p"})");
        Parts parts(Files{{"parts/p", part}});
        SceneLimits values;
        // Objects, arrays, strings and numbers each count as one value. The scene has 6 and the
        // part 7, so the 13th, the name of "Q", crosses the limit.
        values.maxJsonValues = 12;  // either file alone has fewer
        EXPECT_NE(
            joined(errorsOf(text, values, parts.reader()))
                .find("scenes/parts/p.json: /objects/1/name: more than 12 JSON values (with the "
                      "scene's other files) is beyond the limit"),
            std::string::npos)
            << joined(errorsOf(text, values, parts.reader()));
        // Each instance is checked in full, so it counts the part's 7 values again.
        const std::string thrice = scene(manyObjects(3, R"({"name": "A", "instance": "parts/p"})"));
        // The scene text has 12 values, 3 around the list and 3 for each object, and each instance
        // adds 7: 19 after the first and 26 after the second, which passes 25. Hence the error is
        // placed at /objects/1.
        values.maxJsonValues = 25;
        EXPECT_NE(joined(errorsOf(thrice, values, parts.reader()))
                      .find("/objects/1/instance (object \"A\"): instancing \"parts/p\" (7 JSON "
                            "values) takes the scene, counting every instance, beyond the limit "
                            "of 25 JSON values"),
                  std::string::npos)
            << joined(errorsOf(thrice, values, parts.reader()));
        // 12 and three times 7 make 33, so the scene just fits.
        values.maxJsonValues = 33;
        EXPECT_EQ(joined(errorsOf(thrice, values, parts.reader())), "");
        SceneLimits bytes;
        // One byte above the larger file, so either file fits by itself and only the two together
        // go over.
        bytes.maxFileBytes = std::max(part.size(), text.size()) + 1;
        EXPECT_NE(
            joined(errorsOf(text, bytes, parts.reader()))
                .find("part \"parts/p\" (scenes/parts/p.json, " + std::to_string(part.size()) +
                      " bytes) takes the scene's files beyond "
                      "the limit of " +
                      std::to_string(bytes.maxFileBytes) + " bytes"),
            std::string::npos)
            << joined(errorsOf(text, bytes, parts.reader()));
    }
}

// No part reader is passed in here: "parts/fence" has to be found from the folder that holds the
// build list, the same one that "play.json" is relative to.
TEST(SceneInstances, TheBuildListFindsPartsInItsOwnFolder) {
    Parts parts(
        {{"parts/fence", kFence},
         {"build_list", R"({"scenes": [{"name": "Play", "index": 0, "file": "play.json"}]})"},
         {"play", scene(R"({"name": "Fence1", "instance": "parts/fence"})")}});
    SceneWorld w;
    std::string errors;
    ASSERT_TRUE(
        loadBuildList(parts.dir().path() / "scenes/build_list.json", w.world.sceneList(), errors))
        << errors;
    ASSERT_TRUE(w.world.loadNow("Play")) << w.logText();
    EXPECT_NE(probeAt(w, "Fence1/Fence/Top"), nullptr);
}

}  // namespace
}  // namespace cr::test
