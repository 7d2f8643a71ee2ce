// Every field type read from scene JSON into a live component, and references between objects.
#include <gtest/gtest.h>

#include <functional>

#include "scene_test_util.h"

namespace cr::test {
namespace {

// A Probe on "Arena/Host" with `fields`; "Arena/Other" (id "other") and "Third" (id "third")
// carry Markers and come before and after the host in the file.
std::string probeScene(const std::string& fields) {
    // The argument lands between the braces of the Probe's "fields" object, so callers pass bare
    // members such as "count": 5, separated by commas when there are several.
    return R"({"format": 1, "objects": [
      {"name": "Arena", "children": [
        {"id": "other", "name": "Other", "components": [{"type": "Marker"}]},
        {"id": "host", "name": "Host", "components": [{"type": "Probe", "fields": {)" +
           fields + R"(}}]}]},
      {"id": "third", "name": "Third", "components": [{"type": "Marker"}]}]})";
}

// The JSON members given to the Probe and the check of what they became. The check also gets the
// world, since a reference can only be compared with the objects of the load that made it.
struct FieldCase {
    const char* fields;
    std::function<void(const Probe&, const SceneWorld&)> check;
};

TEST(SceneFields, EveryFieldTypeIsReadIntoTheComponent) {
    const FieldCase cases[] = {
        {R"("count": 42)", [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.count, 42); }},
        {R"("count": -2147483648)",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.count, INT32_MIN); }},
        {R"("speed": 2.5)",
         [](const Probe& p, const SceneWorld&) { EXPECT_FLOAT_EQ(p.speed, 2.5f); }},
        {R"("speed": 3)",
         [](const Probe& p, const SceneWorld&) { EXPECT_FLOAT_EQ(p.speed, 3.0f); }},
        {R"("flag": true)", [](const Probe& p, const SceneWorld&) { EXPECT_TRUE(p.flag); }},
        {R"("label": "Clear round \u00e9")",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.label, "Clear round \xc3\xa9"); }},
        {R"("size": [1, -2.5])",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.size, glm::vec2(1.0f, -2.5f)); }},
        {R"("offset": [1, 2, 3])",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.offset, glm::vec3(1, 2, 3)); }},
        {R"("colour": [0.25, 0.5, 0.75, 1])",
         [](const Probe& p, const SceneWorld&) {
             // Exact comparison works because all four numbers have an exact float value.
             EXPECT_EQ(p.colour, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
         }},
        {R"("gait": "Canter")",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.gait, Gait::Canter); }},
        {R"("sound": "sounds/chime")",
         [](const Probe& p, const SceneWorld&) { EXPECT_EQ(p.sound.name, "sounds/chime"); }},
        {R"("sound": null)",
         [](const Probe& p, const SceneWorld&) { EXPECT_TRUE(p.sound.empty()); }},
        {R"("numbers": [3, 1, 2])",
         [](const Probe& p, const SceneWorld&) {
             // The order of the file is kept, not sorted. The extra parentheses keep the commas
             // inside the braces from splitting the macro's arguments.
             EXPECT_EQ(p.numbers, (std::vector<int>{3, 1, 2}));
         }},
        {R"("numbers": [])",
         [](const Probe& p, const SceneWorld&) { EXPECT_TRUE(p.numbers.empty()); }},
        // Object references: backward by id, forward by id, by path, to itself, none.
        {R"("target": "@other")",
         [](const Probe& p, const SceneWorld& w) {
             EXPECT_EQ(p.target.get(), w.at("Arena/Other"));
         }},
        {R"("target": "@third")",
         [](const Probe& p, const SceneWorld& w) { EXPECT_EQ(p.target.get(), w.at("Third")); }},
        {R"("target": "@/Arena/Other")",
         [](const Probe& p, const SceneWorld& w) {
             // The text after "@/" is a path of names that starts at the scene's root objects, so
             // it works for objects without an id too.
             EXPECT_EQ(p.target.get(), w.at("Arena/Other"));
         }},
        {R"("target": "@host")",
         [](const Probe& p, const SceneWorld& w) {
             EXPECT_EQ(p.target.get(), w.at("Arena/Host"));
         }},
        {R"("target": null)",
         [](const Probe& p, const SceneWorld&) { EXPECT_TRUE(p.target.empty()); }},
        // Component references resolve to the named object's component.
        {R"("marker": "@/Third")",
         [](const Probe& p, const SceneWorld& w) {
             // Guards the dereference on the next line. A fatal failure leaves only this lambda,
             // and the loop below goes on with the next case.
             ASSERT_NE(w.at("Third"), nullptr);
             EXPECT_EQ(p.marker.get(), w.at("Third")->component<Marker>());
             // Without this line the check above would also pass with null on both sides.
             EXPECT_NE(p.marker.get(), nullptr);
         }},
        {R"("targets": ["@third", "@/Arena/Other", "@third"])",
         [](const Probe& p, const SceneWorld& w) {
             // An object named twice gives two entries; the list is not reduced to distinct
             // objects.
             ASSERT_EQ(p.targets.size(), 3u);
             EXPECT_EQ(p.targets[0].get(), w.at("Third"));
             EXPECT_EQ(p.targets[1].get(), w.at("Arena/Other"));
             EXPECT_EQ(p.targets[2].get(), w.at("Third"));
         }},
        {R"("markers": ["@other", "@third"])",
         [](const Probe& p, const SceneWorld& w) {
             ASSERT_EQ(p.markers.size(), 2u);
             EXPECT_EQ(p.markers[0].get(), w.at("Arena/Other")->component<Marker>());
             EXPECT_EQ(p.markers[1].get(), w.at("Third")->component<Marker>());
         }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each case gets a world of its own, so no value or object carries over from the case
        // before.
        SceneWorld w;
        ASSERT_TRUE(w.load("Fields", probeScene(c.fields))) << w.logText();
        Entity* host = w.at("Arena/Host");
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->component<Probe>(), nullptr);
        c.check(*host->component<Probe>(), w);
    }
}

// The defaults checked here, -1 and "unset", differ from zero and empty text, so a reader that
// cleared the fields left out would fail.
TEST(SceneFields, FieldsTheFileLeavesOutKeepTheirDefaults) {
    SceneWorld w;
    ASSERT_TRUE(w.load("Fields", probeScene(R"("count": 5)"))) << w.logText();
    const Probe* p = w.at("Arena/Host")->component<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 5);
    EXPECT_FLOAT_EQ(p->speed, -1.0f);
    EXPECT_EQ(p->label, "unset");
    EXPECT_TRUE(p->target.empty());
}

TEST(SceneFields, ReferencesNameTheObjectsOfTheNewLoadNotOfAnEarlierOne) {
    SceneWorld w;
    const std::string text = probeScene(R"("target": "@third", "marker": "@other")");
    ASSERT_TRUE(w.load("Fields", text)) << w.logText();
    // Kept as a value to compare after the second load. A pointer would not do, because a new
    // object may sit at the address of an old one.
    const SlotId firstThird = w.at("Third")->slotId();
    ASSERT_TRUE(w.world.loadNow("Fields"));
    // Looked up again after the second load; a Probe pointer taken before it would belong to the
    // first load.
    const Probe* p = w.at("Arena/Host")->component<Probe>();
    EXPECT_NE(p->target.get(), nullptr);
    EXPECT_EQ(p->target.get(), w.at("Third"));
    EXPECT_EQ(p->marker.get(), w.at("Arena/Other")->component<Marker>());
    EXPECT_FALSE(p->target.id() == firstThird);
}

// Both children of Arena answer to the path "Arena/Pole", so the path is refused with the number
// of matches, while the id "left" belongs to just one of them.
TEST(SceneFields, APathShadowedByASiblingOfTheSameNameIsRefusedButItsIdWorks) {
    const std::string text = R"({"format": 1, "objects": [
      {"name": "Arena", "children": [{"id": "left", "name": "Pole"}, {"name": "Pole"}]},
      {"name": "Host", "components": [{"type": "Probe", "fields": {"targets": ["@left", "@/Arena/Pole"]}}]}]})";
    const std::string errors = joined(errorsOf(text));
    EXPECT_NE(errors.find("\"@/Arena/Pole\" is ambiguous: 2 objects"), std::string::npos) << errors;

    SceneWorld w;
    // Loads the same objects with the id reference alone, to show that two siblings of one name
    // are no error until a path has to choose between them.
    ASSERT_TRUE(w.load("Ids", R"({"format": 1, "objects": [
      {"name": "Arena", "children": [{"id": "left", "name": "Pole"}, {"name": "Pole"}]},
      {"name": "Host", "components": [{"type": "Probe", "fields": {"target": "@left"}}]}]})"))
        << w.logText();
    // Compared by child index because a path would fit both poles; child 0 is the one with the id
    // "left".
    EXPECT_EQ(w.at("Host")->component<Probe>()->target.get(), w.at("Arena")->child(0));
}

}  // namespace
}  // namespace cr::test
