// Objects marked "buildOnActivation": their children are built on the object's first activation,
// exactly as an eagerly built subtree would have been, the whole file is still checked at load,
// and references into such a subtree from outside it are refused.
#include <gtest/gtest.h>

#include "platform/core/component_type.h"
#include "platform/scene/content_check.h"
#include "scene_test_util.h"

namespace cr::test {
namespace {

// Every lifecycle call, with the object's path and what `target` names, in the order made.
std::vector<std::string>& lifeLog() {
    static std::vector<std::string> log;
    return log;
}

class LifeLog : public Component {
  public:
    Ref<Entity> target;
    int number = 0;

  protected:
    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onBegin() override { note("begin"); }
    void onDisabled() override { note("disabled"); }

  private:
    void note(const std::string& what) {
        const Entity* t = target.get();
        lifeLog().push_back(what + " " + entity().path() + " #" + std::to_string(number) + " -> " +
                            (t ? t->path() : "none"));
    }
};
const ComponentDeclaration<LifeLog> kLifeLog("LifeLog", [](auto& d) {
    d.field("target", &LifeLog::target);
    d.field("number", &LifeLog::number);
});

// A part with a reference of its own, instanced twice below the course: the second instance
// is a copy of the first one's reading.
constexpr const char* kPost = R"({"format": 1, "objects": [
  {"id": "rail", "name": "Rail", "components": [{"type": "LifeLog", "fields": {"target": "@bolt"}}],
   "children": [{"id": "bolt", "name": "Bolt", "components": [{"type": "LifeLog"}]}]}]})";

// `mark` is written on Course's entry.
std::string courseScene(const std::string& mark) {
    return R"({"format": 1, "objects": [
      {"id": "keeper", "name": "Keeper",
       "components": [{"type": "LifeLog", "fields": {"target": "@course", "number": 1}}]},
      {"id": "course", "name": "Course", "active": false)" +
           mark + R"(,
       "components": [{"type": "LifeLog", "fields": {"target": "@keeper", "number": 2}}],
       "children": [
        {"id": "gate", "name": "Gate", "tag": "Obstacle", "position": [1, 2, 3],
         "components": [{"type": "LifeLog", "fields": {"target": "@post", "number": 3}},
                        {"type": "LifeLog", "enabled": false, "fields": {"number": 4}}],
         "children": [
          {"id": "post", "name": "Post", "scale": [2, 2, 2],
           "components": [{"type": "LifeLog", "fields": {"target": "@camera", "number": 5}}]},
          {"name": "Hidden", "active": false,
           "children": [{"name": "Deep", "components": [{"type": "LifeLog"}]}]}]},
        {"name": "Left", "instance": "parts/post"},
        {"name": "Right", "instance": "parts/post",
         "overrides": {"@bolt": {"LifeLog": {"target": "@gate", "number": 6}}}}]},
      {"id": "camera", "name": "Camera",
       "components": [{"type": "LifeLog", "fields": {"target": "@/Course", "number": 7}}]}]})";
}

// What the world holds: every object with its place, flags, transform and components.
std::vector<std::string> worldTree(const World& world) {
    std::vector<std::string> out;
    for (const Entity* e : world.entities()) {
        std::string line = e->path() + " tag " + e->tag() + (e->activeSelf() ? " on" : " off") +
                           (e->activeInHierarchy() ? " shown" : " hidden") + " at " +
                           std::to_string(e->localPosition().x) + " scale " +
                           std::to_string(e->localScale().x) + ":";
        for (const auto& c : e->components()) {
            const auto* log = dynamic_cast<const LifeLog*>(c.get());
            line += " " + c->typeName() + (c->enabled() ? "" : "(off)") +
                    (log ? "#" + std::to_string(log->number) : "");
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());  // the marked subtree is made later: compare as sets
    return out;
}

struct Ride {
    std::vector<std::string> atLoad;       // the lifecycle calls of the load
    std::size_t courseChildrenAtLoad = 0;  // what Course holds before it is shown
    std::vector<std::string> onShowing;    // the calls of switching Course on and a frame
    std::vector<std::string> tree;         // the world after that
};

Ride ride(const std::string& mark) {
    useTestSoundCatalog();
    ScratchDir dir;
    dir.write("scenes/parts/post.json", kPost);
    SceneWorld w;
    lifeLog().clear();
    Ride r;
    EXPECT_TRUE(w.load("Course", courseScene(mark), partsInFolder(dir.path() / "scenes")))
        << w.logText();
    r.atLoad = lifeLog();
    r.courseChildrenAtLoad = w.at("Course")->childCount();
    lifeLog().clear();
    w.at("Course")->setActive(true);
    w.world.runFrame(0.02);
    r.onShowing = lifeLog();
    r.tree = worldTree(w.world);
    EXPECT_EQ(w.logText(), "");
    return r;
}

TEST(BuildOnActivation, TheFirstActivationBuildsWhatAnEagerLoadWouldHaveBuilt) {
    const Ride eager = ride("");
    const Ride later = ride(R"(, "buildOnActivation": true)");
    EXPECT_EQ(eager.courseChildrenAtLoad, 3u);
    EXPECT_EQ(later.courseChildrenAtLoad, 0u);
    EXPECT_EQ(later.atLoad, eager.atLoad);
    EXPECT_EQ(later.onShowing, eager.onShowing);
    EXPECT_EQ(later.tree, eager.tree);

    // The calls themselves: the object's components, then its children in order; references
    // from inside reach out, into the part's own objects and into an override's target.
    const std::vector<std::string> expected = {
        "created Course #2 -> Keeper",
        "enabled Course #2 -> Keeper",
        "created Course/Gate #3 -> Course/Gate/Post",
        "enabled Course/Gate #3 -> Course/Gate/Post",
        "created Course/Gate #4 -> none",
        "created Course/Gate/Post #5 -> Camera",
        "enabled Course/Gate/Post #5 -> Camera",
        "created Course/Left/Rail #0 -> Course/Left/Rail/Bolt",
        "enabled Course/Left/Rail #0 -> Course/Left/Rail/Bolt",
        "created Course/Left/Rail/Bolt #0 -> none",
        "enabled Course/Left/Rail/Bolt #0 -> none",
        "created Course/Right/Rail #0 -> Course/Right/Rail/Bolt",
        "enabled Course/Right/Rail #0 -> Course/Right/Rail/Bolt",
        "created Course/Right/Rail/Bolt #6 -> Course/Gate",
        "enabled Course/Right/Rail/Bolt #6 -> Course/Gate",
        "begin Keeper #1 -> Course",
        "begin Camera #7 -> Course",
        "begin Course #2 -> Keeper",
        "begin Course/Gate #3 -> Course/Gate/Post",
        "begin Course/Gate/Post #5 -> Camera",
        "begin Course/Left/Rail #0 -> Course/Left/Rail/Bolt",
        "begin Course/Left/Rail/Bolt #0 -> none",
        "begin Course/Right/Rail #0 -> Course/Right/Rail/Bolt",
        "begin Course/Right/Rail/Bolt #6 -> Course/Gate",
    };
    EXPECT_EQ(later.onShowing, expected);
}

// A builder may be run more than once (a scene entered twice from one check): each world's
// waiting subtree names that world's objects.
TEST(BuildOnActivation, OneBuilderRunTwiceBuildsEachWorldItsOwnSubtree) {
    std::vector<SceneError> errors;
    const SceneBuilder build = prepareSceneText(R"({"format": 1, "objects": [
      {"id": "keeper", "name": "Keeper"},
      {"name": "Course", "active": false, "buildOnActivation": true, "children": [
        {"name": "Gate", "components": [{"type": "LifeLog", "fields": {"target": "@keeper"}}]}]}]})",
                                                kTestFile, errors);
    ASSERT_TRUE(build) << errors.size();
    World first;
    World second;
    for (World* world : {&first, &second}) {
        SceneDef def;
        def.name = "Course";
        def.prepare = [build](std::string&) { return build; };
        world->sceneList().add(std::move(def));
        ASSERT_TRUE(world->loadNow("Course"));
    }
    for (World* world : {&second, &first}) {
        world->findByPath("Course")->setActive(true);
        const auto* log = world->findByPath("Course/Gate")->component<LifeLog>();
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->target.get(), world->findByPath("Keeper"));
    }
}

TEST(BuildOnActivation, AMarkedObjectInsideAnotherIsBuiltWithIt) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Course", R"({"format": 1, "objects": [
      {"name": "Course", "active": false, "buildOnActivation": true, "children": [
        {"name": "Hidden", "active": false, "buildOnActivation": true,
         "children": [{"name": "Deep", "components": [{"type": "LifeLog"}]}]}]}]})"))
        << w.logText();
    EXPECT_EQ(w.at("Course/Hidden"), nullptr);
    w.at("Course")->setActive(true);
    Entity* deep = w.at("Course/Hidden/Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->activeInHierarchy());
    lifeLog().clear();
    w.at("Course/Hidden")->setActive(true);
    EXPECT_EQ(lifeLog(), (std::vector<std::string>{"created Course/Hidden/Deep #0 -> none",
                                                   "enabled Course/Hidden/Deep #0 -> none"}));
}

TEST(BuildOnActivation, AWaitingObjectThatIsDestroyedNeverBuildsItsChildren) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Course", R"({"format": 1, "objects": [
      {"name": "Course", "active": false, "buildOnActivation": true,
       "children": [{"name": "Gate", "components": [{"type": "LifeLog"}]}]}]})"))
        << w.logText();
    lifeLog().clear();
    Entity* course = w.at("Course");
    w.world.destroy(*course);
    course->setActive(true);  // still readable this frame, but it is going
    w.world.runFrame(0.02);
    EXPECT_EQ(w.at("Course"), nullptr);
    EXPECT_EQ(w.world.entities().size(), 0u);
    EXPECT_TRUE(lifeLog().empty());
}

TEST(BuildOnActivation, AnActiveMarkedObjectIsBuiltWithTheScene) {
    SceneWorld w;
    lifeLog().clear();
    ASSERT_TRUE(w.load("Course", R"({"format": 1, "objects": [
      {"name": "Course", "buildOnActivation": true,
       "children": [{"name": "Gate", "components": [{"type": "LifeLog"}]}]},
      {"name": "Camera", "components": [{"type": "LifeLog", "fields": {"number": 1}}]}]})"))
        << w.logText();
    EXPECT_EQ(lifeLog(), (std::vector<std::string>{
                             "created Course/Gate #0 -> none", "enabled Course/Gate #0 -> none",
                             "created Camera #1 -> none", "enabled Camera #1 -> none"}));
}

// Every error line a world logged when `course` was first shown, for a scene that loaded.
std::string logOfShowing(const std::string& text, const std::string& course = "Course") {
    SceneWorld w;
    EXPECT_TRUE(w.load("Course", text)) << w.logText();
    Entity* waiting = w.at(course);
    if (!waiting) return "(no " + course + ")";
    waiting->setActive(true);
    w.world.runFrame(0.02);
    return w.logText();
}

// Those lines as a load's errors would be logged when the children of `course` do not read.
std::string asLoggedAtShowing(const std::vector<std::string>& errors,
                              const std::string& course = "Course") {
    std::string out;
    for (const std::string& e : errors)
        out += "error: " + e + "\n";
    return out + "error: scenes/test.json: the children of \"" + course +
           "\" were not built: they do not read (see above)\n";
}

// A fault below a waiting object is said exactly as without the mark: at load when every
// object is read now (the content check), and on the object's first activation when its
// children were kept as text (the game), which then leaves the object without children.
TEST(BuildOnActivation, AnErrorBelowAWaitingObjectIsSaidWithTheSameMessage) {
    struct Case {
        const char* what;
        const char* child;
    };
    const Case cases[] = {
        {"unknown type", R"({"name": "Gate", "components": [{"type": "Nope"}]})"},
        {"bad field",
         R"({"name": "Gate", "components": [{"type": "Probe", "fields": {"count": "x"}}]})"},
        {"missing target",
         R"({"name": "Gate", "components": [{"type": "Probe", "fields": {"target": "@nowhere"}}]})"},
        {"bad key", R"({"name": "Gate", "colour": 3})"},
        {"key given twice", R"({"name": "Gate", "tag": "A", "tag": "B"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = [&](const std::string& mark) {
            return R"({"format": 1, "objects": [{"name": "Course", "active": false)" + mark +
                   R"(, "children": [{"name": "Row", "children": [)" + c.child + "]}]}]}";
        };
        const std::vector<std::string> eager = errorsOf(text(""));
        ASSERT_FALSE(eager.empty());
        // The mark adds a key before "children", which moves no JSON path.
        const std::string marked = text(R"(, "buildOnActivation": true)");
        EXPECT_EQ(errorsOf(marked, {}, {}, SceneReading::Everything), eager);
        EXPECT_EQ(errorsOf(marked), std::vector<std::string>{});
        EXPECT_EQ(logOfShowing(marked), asLoggedAtShowing(eager));
    }
    EXPECT_EQ(joined(errorsOf(R"({"format": 1, "objects": [
      {"name": "Course", "buildOnActivation": "yes"}]})")),
              "scenes/test.json: /objects/0/buildOnActivation (object \"Course\"): "
              "\"buildOnActivation\" must be true or false\n");
}

// Children kept as text are still JSON checked at load: text that is not well-formed, or that
// crosses a limit, refuses the scene then, with the file and the line or the limit.
TEST(BuildOnActivation, KeptChildrenThatAreNotSoundJsonRefuseTheLoad) {
    SceneLimits tight;
    tight.maxJsonDepth = 8;
    tight.maxArrayLength = 8;
    tight.maxJsonValues = 40;
    struct Case {
        const char* what;
        std::string children;  // the text after "children":
        const char* said;      // in the one error
    };
    const Case cases[] = {
        {"unclosed string", R"([{"name": "Gate}]}]})", "bad JSON: parse error at line 2"},
        {"missing comma", R"([{"name": "Gate" "tag": "x"}]}]})", "bad JSON: parse error at line 2"},
        {"bad number", R"([{"name": "Gate", "position": [1, 02, 3]}]}]})",
         "bad JSON: parse error at line 2"},
        {"truncated file", R"([{"name": "Gate", "position": [1, 2)",
         "bad JSON: parse error at line 2"},
        {"nested too deep", R"([{"name": "A", "children": [{"name": "B", "position": [[1]]}]}]}]})",
         "/objects/0/children: JSON nested deeper than 8 levels is beyond the limit"},
        {"too wide",
         R"([{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}, {"name": "E"},)"
         R"( {"name": "F"}, {"name": "G"}, {"name": "H"}, {"name": "I"}]}]})",
         "/objects/0/children: an array or object of more than 8 entries is beyond the limit"},
        {"too many values",
         "[" + std::string(R"({"name": "A", "position": [1, 2, 3]}, )") +
             R"({"name": "B", "position": [1, 2, 3]}, {"name": "C", "position": [1, 2, 3]}, )" +
             R"({"name": "D", "position": [1, 2, 3]}, {"name": "E", "position": [1, 2, 3]}]}]})",
         "/objects/0/children: more than 40 JSON values is beyond the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twelve values before the children: the value limit is crossed inside them.
        const std::string text =
            R"({"format": 1, "objects": [{"name": "Course", "tag": "T",)"
            R"( "active": false, "buildOnActivation": true, "position": [0, 0, 0], "children":)"
            "\n" +
            c.children;
        const std::vector<std::string> errors = errorsOf(text, tight);
        ASSERT_EQ(errors.size(), 1u) << joined(errors);
        EXPECT_NE(errors[0].find(std::string("scenes/test.json: ") + c.said), std::string::npos)
            << errors[0];
    }
}

// Only the marked object itself can be named from outside its subtree.
TEST(BuildOnActivation, AReferenceIntoAWaitingSubtreeFromOutsideIsRefused) {
    struct Case {
        const char* what;
        const char* outside;  // Keeper's Probe fields
        const char* inside;   // the marked object's own Probe fields
        const char* error;    // every object read at load; empty: it loads
        const char* kept;     // its children kept as text
    };
    const Case cases[] = {
        {"the marked object", R"({"target": "@course"})", "{}", "", ""},
        {"by path", R"({"target": "@/Course"})", "{}", "", ""},
        {"an object below it", R"({"target": "@gate"})", "{}",
         "scenes/test.json: /objects/0/components/0/fields/target (object \"Keeper\"): "
         "Probe.target: \"@gate\" names \"Course/Gate\", inside \"Course\", whose children are "
         "built on its first activation: only \"Course\" itself can be named from outside it\n",
         "scenes/test.json: /objects/0/components/0/fields/target (object \"Keeper\"): "
         "Probe.target (object reference): \"@gate\" names an object inside \"Course\", whose "
         "children are built on its first activation: only \"Course\" itself can be named from "
         "outside it\n"},
        {"a binding below it", R"({"onPress": {"target": "@/Course/Gate", "component": "Marker",
           "operation": "Bump"}})",
         "{}",
         "scenes/test.json: /objects/0/components/0/fields/onPress (object \"Keeper\"): "
         "Probe.onPress: \"@/Course/Gate\" names \"Course/Gate\", inside \"Course\", whose "
         "children are built on its first activation: only \"Course\" itself can be named from "
         "outside it\n",
         "scenes/test.json: /objects/0/components/0/fields/onPress (object \"Keeper\"): "
         "Probe.onPress (operation binding): \"@/Course/Gate\" names an object inside "
         "\"Course\", whose children are built on its first activation: only \"Course\" itself "
         "can be named from outside it\n"},
        {"from its own component", "{}", R"({"markers": ["@gate"]})",
         "scenes/test.json: /objects/1/components/0/fields/markers (object \"Course\"): "
         "Probe.markers: \"@gate\" names \"Course/Gate\", inside \"Course\", whose children are "
         "built on its first activation: only \"Course\" itself can be named from outside it\n",
         "scenes/test.json: /objects/1/components/0/fields/markers (object \"Course\"): "
         "Probe.markers (array of reference to a Marker component): [0]: \"@gate\" names an "
         "object inside "
         "\"Course\", whose children are built on its first activation: only \"Course\" itself "
         "can be named from outside it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(R"({"format": 1, "objects": [
          {"name": "Keeper", "components": [{"type": "Probe", "fields": )") +
                                 c.outside + R"(}]},
          {"id": "course", "name": "Course", "active": false, "buildOnActivation": true,
           "components": [{"type": "Probe", "fields": )" +
                                 c.inside + R"(}],
           "children": [{"id": "gate", "name": "Gate", "components": [{"type": "Marker"}]}]}]})";
        EXPECT_EQ(joined(errorsOf(text, {}, {}, SceneReading::Everything)), c.error);
        EXPECT_EQ(joined(errorsOf(text)), c.kept);
    }
}

// Ids are unique in the file, inside kept text too; and each kept text is read against the
// scene as it was loaded, so one cannot name what another one made.
TEST(BuildOnActivation, IdsAndReferencesAcrossKeptTexts) {
    const auto scene = [](const std::string& first, const std::string& second) {
        return R"({"format": 1, "objects": [
          {"id": "keeper", "name": "Keeper"},
          {"name": "Course1", "active": false, "buildOnActivation": true, "children": [)" +
               first + R"(]},
          {"name": "Course2", "active": false, "buildOnActivation": true, "children": [)" +
               second + "]}]}";
    };
    EXPECT_EQ(joined(errorsOf(scene(R"({"id": "keeper", "name": "Gate"})", "{\"name\": \"X\"}"))),
              "scenes/test.json: /objects/1/children (object \"Course1\"): duplicate id "
              "\"keeper\" (also used at /objects/0)\n");
    EXPECT_EQ(joined(errorsOf(
                  scene(R"({"id": "gate", "name": "Gate"})", R"({"id": "gate", "name": "Gate"})"))),
              "scenes/test.json: /objects/2/children (object \"Course2\"): duplicate id \"gate\" "
              "(also used at /objects/1/children)\n");

    // Course2 names a gate of Course1 and the keeper: shown after Course1, it still cannot
    // reach into Course1, and says so; Course1 itself is built whole.
    const std::string text = scene(
        R"({"id": "gate", "name": "Gate", "components": [{"type": "Probe", "fields": {"target": "@keeper"}}]})",
        R"({"name": "Post", "components": [{"type": "Probe", "fields": {"target": "@gate"}}]})");
    SceneWorld w;
    ASSERT_TRUE(w.load("Courses", text)) << w.logText();
    w.at("Course1")->setActive(true);
    w.at("Course2")->setActive(true);
    w.world.runFrame(0.02);
    const auto* gate = w.at("Course1/Gate") ? w.at("Course1/Gate")->component<Probe>() : nullptr;
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->target.get(), w.at("Keeper"));
    EXPECT_EQ(w.at("Course2")->childCount(), 0u);
    EXPECT_EQ(w.logText(),
              asLoggedAtShowing(
                  {"scenes/test.json: /objects/2/children/0/components/0/fields/target (object "
                   "\"Course2/Post\"): Probe.target (object reference): \"@gate\" names an object "
                   "inside \"Course1\", whose children are built on its first activation: only "
                   "\"Course1\" itself can be named from outside it"},
                  "Course2"));
}

// A marked object that says so only after its children is read at load with them; a marked
// one inside it, kept as text at first, is then read at load too and built with it.
TEST(BuildOnActivation, AMarkWrittenAfterTheChildrenReadsThemAtLoad) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Course", R"({"format": 1, "objects": [
      {"name": "Course", "children": [
        {"name": "Hidden", "active": false, "buildOnActivation": true,
         "children": [{"name": "Deep", "components": [{"type": "Probe"}]}]}],
       "active": false, "buildOnActivation": true}]})"))
        << w.logText();
    EXPECT_EQ(w.at("Course/Hidden"), nullptr);
    w.at("Course")->setActive(true);
    EXPECT_NE(w.at("Course/Hidden/Deep"), nullptr);
    EXPECT_EQ(w.logText(), "");
}

// The game keeps the children of a waiting course as text; the content check reads them all at
// once, so a broken course that no level shows still fails it.
TEST(BuildOnActivation, TheContentCheckReadsEveryWaitingCourse) {
    ScratchDir dir;
    dir.write("scenes/build_list.json",
              R"({"scenes": [{"name": "Courses", "index": 0, "file": "courses.json"}]})");
    const std::string text = R"({"format": 1, "objects": [{"name": "Courses", "children": [
        {"name": "Course1", "active": false, "buildOnActivation": true, "children": [
          {"name": "Jump1", "components": [{"type": "Marker", "fields": {"limit": 2}}]}]},
        {"name": "Course2", "active": false, "buildOnActivation": true, "children": [
          {"name": "Jump1", "components": [{"type": "Marker", "fields": {"limt": 2}}]}]}]}]})";
    dir.write("scenes/courses.json", text);
    std::vector<ContentProblem> problems;
    EXPECT_FALSE(checkContent(dir.path(), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].toString(),
              "scenes/courses.json: object \"Courses/Course2/Jump1\": "
              "/objects/0/children/1/children/0/components/0/fields/limt: Marker has no field "
              "\"limt\" (its fields: \"limit\")");
    EXPECT_EQ(errorsOf(text), std::vector<std::string>{});  // what the game alone would find
}

TEST(BuildOnActivation, TheContentCheckAsksTheExpectationsOfWaitingObjects) {
    ScratchDir dir;
    dir.write("scenes/build_list.json",
              R"({"scenes": [{"name": "Weak", "index": 0, "file": "weak.json"}]})");
    dir.write("scenes/weak.json", R"({"format": 1, "objects": [
        {"name": "Arena", "active": false, "buildOnActivation": true, "children": [
          {"name": "Post", "components": [{"type": "Marker", "fields": {"limit": 0}}]}]}]})");
    std::vector<ContentProblem> problems;
    EXPECT_FALSE(checkContent(dir.path(), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(
        problems[0].toString(),
        "scenes/weak.json: object \"Arena/Post\": Marker: \"limit is positive\" does not hold");
}

}  // namespace
}  // namespace cr::test
