// Button bindings in scene data: resolved at load, called with invoke().
#include <gtest/gtest.h>

#include "scene_test_util.h"

namespace cr::test {
namespace {

// "Host" binds to the Marker of "Post" (id "post"), which comes later in the file.
std::string bindingScene(const std::string& fields) {
    // The raw string is cut open so that fields lands inside Host's Probe. Host is read before
    // Post exists, so each binding here is a forward reference.
    return R"({"format": 1, "objects": [
      {"name": "Host", "components": [{"type": "Probe", "fields": {)" +
           fields + R"(}}]},
      {"name": "Stand", "children": [
        {"id": "post", "name": "Post", "components": [{"type": "Probe"}, {"type": "Marker"}]}]}]})";
}

// GoogleTest makes a new fixture for each test, so the Marker counters start afresh and the totals
// below are exact.
class SceneBindings : public ::testing::Test {
  protected:
    Probe& load(const std::string& fields) {
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a reference.
        EXPECT_TRUE(w.load("Bindings", bindingScene(fields))) << w.logText();
        return *w.at("Host")->component<Probe>();
    }
    Marker& marker() { return *w.at("Stand/Post")->component<Marker>(); }
    SceneWorld w;
};

TEST_F(SceneBindings, AnOperationWithoutArgumentIsCalledOnTheTargetComponent) {
    Probe& p =
        load(R"("onPress": {"target": "@post", "component": "Marker", "operation": "Bump"})");
    // The target is the Marker component itself, not the Post entity that "@post" names.
    EXPECT_EQ(p.onPress.target().get(), &marker());
    // Stops the test here on null, since the next line dereferences the operation.
    ASSERT_NE(p.onPress.operation(), nullptr);
    EXPECT_EQ(p.onPress.operation()->name, "Bump");
    EXPECT_TRUE(p.onPress.invoke());
    EXPECT_TRUE(p.onPress.invoke());
    EXPECT_EQ(marker().bumps, 2);
    // Bump and Add write to separate counters, so a zero here shows that the wrong operation was
    // not called.
    EXPECT_EQ(marker().total, 0);
}

TEST_F(SceneBindings, AnOperationWithArgumentGetsTheFixedInteger) {
    // This time the target is given by path instead of id. The argument stays with the binding and
    // is passed on each call: two calls of -4 make -8.
    Probe& p = load(R"("onPress": {"target": "@/Stand/Post", "component": "Marker",
                                   "operation": "Add", "argument": -4})");
    EXPECT_TRUE(p.onPress.invoke());
    EXPECT_TRUE(p.onPress.invoke());
    EXPECT_EQ(marker().total, -8);
    EXPECT_EQ(marker().bumps, 0);
}

TEST_F(SceneBindings, AnArrayOfBindingsCallsEachInOrder) {
    Probe& p = load(R"("actions": [
        {"target": "@post", "component": "Marker", "operation": "Add", "argument": 3},
        null,
        {"target": "@post", "component": "Marker", "operation": "Bump"}])");
    // The null entry keeps its place as an empty binding, so the indices match the file: 0 adds 3,
    // 1 does nothing and 2 bumps.
    ASSERT_EQ(p.actions.size(), 3u);
    EXPECT_TRUE(p.actions[0].invoke());
    EXPECT_FALSE(p.actions[1].invoke());
    EXPECT_TRUE(p.actions[1].empty());
    EXPECT_TRUE(p.actions[2].invoke());
    EXPECT_EQ(marker().total, 3);
    EXPECT_EQ(marker().bumps, 1);
}

TEST_F(SceneBindings, ABindingWhoseTargetIsGoneDoesNothing) {
    Probe& p =
        load(R"("onPress": {"target": "@post", "component": "Marker", "operation": "Bump"})");
    // From this call on invoke() must refuse, although the entity is only removed when the frame
    // ends.
    w.world.destroy(*w.at("Stand/Post"));
    EXPECT_FALSE(p.onPress.invoke());  // being removed at the end of the frame
    w.world.runFrame(0.02);
    EXPECT_EQ(w.at("Stand/Post"), nullptr);
    EXPECT_FALSE(p.onPress.invoke());  // removed
    // Once the entity is gone the reference itself reads as empty, so nothing is left pointing at
    // the removed Marker.
    EXPECT_TRUE(p.onPress.target().empty());
}

TEST_F(SceneBindings, AnUnboundFieldIsEmptyAndInvokesNothing) {
    Probe& p = load(R"("onPress": null)");
    EXPECT_TRUE(p.onPress.empty());
    EXPECT_FALSE(p.onPress.invoke());
    // A default-constructed binding, which no scene data has touched, behaves like a null one.
    EXPECT_FALSE(OperationBinding{}.invoke());
}

}  // namespace
}  // namespace cr::test
