/*
 * Checks which "text" and "interactable" events labels and push buttons write to the world's
 * in-memory trace, and that scene fields reach the widgets or are refused. Widgets are changed by
 * their setters or built by loadScene, and events() then filters the trace by kind, keeping its
 * order. Each test gets a new fixture with its own world and trace, so nothing carries over
 * between tests. Scenes that bind a click rely on the "UiTestCounter" type being registered.
 */
#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace cr::test {
namespace {

class UiTrace : public UiWorld {};

TEST_F(UiTrace, TextAndInteractableEventsOnEveryChangeOnly) {
    Entity& hud = world.create("Hud");
    auto& faults = world.create("Faults", &hud).add<Label>();
    auto& jump = world.create("Jump", &hud).add<PushButton>();
    // Drops whatever creating the widgets traced, so the counts below cover only the setter calls.
    world.trace().clearMemory();

    faults.setText("0");
    faults.setText("0");  // the same text: nothing changed
    faults.setText("1");
    faults.setText("");
    jump.setInteractable(true);  // already interactable
    jump.setInteractable(false);
    jump.setInteractable(false);
    jump.setInteractable(true);

    // Four setText calls leave three events, because the repeated "0" adds none.
    const auto texts = events("text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]["object"], "Hud/Faults");
    EXPECT_EQ(texts[0]["value"], "0");
    EXPECT_EQ(texts[1]["value"], "1");
    EXPECT_EQ(texts[2]["value"], "");
    // Of four calls only true to false and false to true are changes, hence two events.
    const auto flags = events("interactable");
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0]["object"], "Hud/Jump");
    EXPECT_EQ(flags[0]["value"], false);
    EXPECT_EQ(flags[1]["value"], true);
}

TEST_F(UiTrace, BrokenUtf8IsRepairedBeforeItIsShownOrTraced) {
    auto& label = world.create("Title").add<Label>();
    label.setText("Caf\xC3\xA9 \xE2\x9C\x93");  // well-formed: kept as it is
    EXPECT_EQ(label.text(), "Caf\xC3\xA9 \xE2\x9C\x93");
    struct Case {
        std::string in;
        std::string out;
    };
    // Each rejected piece becomes one U+FFFD, the bytes EF BF BD. C0 can never start a sequence,
    // so C0 AF gives two; after ED the byte A0 is out of range, so ED A0 80 gives three. The first
    // literal is split because B is a hex digit and would otherwise join the \xFF escape.
    const Case cases[] = {
        {"A\xFF"
         "B",
         "A\xEF\xBF\xBD"
         "B"},                                     // a byte that starts nothing
        {"cut \xC3", "cut \xEF\xBF\xBD"},          // a sequence cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a UTF-16 surrogate
    };
    for (const Case& c : cases) {
        label.setText(c.in);
        EXPECT_EQ(label.text(), c.out);
        // Every case's result differs from the text before it, so the last event belongs to this
        // call.
        EXPECT_EQ(events("text").back()["value"], c.out);
    }
}

// Right after a scene load the trace holds what every text and button starts as, shown or not.
TEST_F(UiTrace, ASceneLoadTracesTheInitialStateOfEveryLabelAndButton) {
    const std::string scene = R"({
      "format": 1,
      "objects": [
        {"id": "counter", "name": "Counter", "components": [{"type": "UiTestCounter"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Time", "components": [
            {"type": "ScreenRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0]}},
            {"type": "Label", "fields": {"text": "00:00", "fontSize": 40, "align": "Left"}}]},
          {"name": "Result", "active": false, "children": [
            {"name": "Score", "components": [{"type": "Label", "fields": {"text": "3/10"}}]},
            {"name": "Next", "components": [
              {"type": "PushButton", "fields": {"interactable": false}}]}]},
          {"name": "Pause", "components": [
            {"type": "ScreenRect"},
            {"type": "PushButton", "fields": {"escapeKey": true, "onClick": [
              {"target": "@counter", "component": "UiTestCounter", "operation": "Count"}]}}]}
        ]}
      ]
    })";
    // loadScene returns the error text, so a failed load shows its reason here.
    ASSERT_EQ(loadScene("Hud", scene), "");
    const auto texts = events("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]["object"], "Canvas/Time");
    EXPECT_EQ(texts[0]["value"], "00:00");
    EXPECT_EQ(texts[1]["object"], "Canvas/Result/Score");
    EXPECT_EQ(texts[1]["value"], "3/10");
    // Events follow document order: Next sits under the inactive Result and still comes first.
    // Pause sets no interactable field, so its true is the default.
    const auto flags = events("interactable");
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0]["object"], "Canvas/Result/Next");
    EXPECT_EQ(flags[0]["value"], false);
    EXPECT_EQ(flags[1]["object"], "Canvas/Pause");
    EXPECT_EQ(flags[1]["value"], true);

    // The events come after the scene event, so a reader sees them as the new scene's.
    std::size_t sceneAt = 0, firstText = 0;
    const auto& lines = world.trace().lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]["event"] == "scene") sceneAt = i;
        // Zero doubles as "none found yet"; with no text event at all firstText stays 0 and the
        // comparison below fails.
        if (lines[i]["event"] == "text" && firstText == 0) firstText = i;
    }
    EXPECT_LT(sceneAt, firstText);

    // The fields reached the widgets: the Escape key clicks the marked pause button.
    auto* sceneCounter = world.findByName("Counter")->component<ClickCounter>();
    // The click lands on the scene's own counter, which "@counter" names, not on the fixture's.
    // Down and up together count once.
    key("escape", true);
    key("escape", false);
    EXPECT_EQ(sceneCounter->clicks, 1);
    // The choice "Left" is stored as the number 0.
    EXPECT_EQ(world.findByPath("Canvas/Time")->component<Label>()->align, 0);
}

TEST_F(UiTrace, SceneFieldsAreChecked) {
    const std::string badAlign = R"({"format": 1, "objects": [{"name": "T", "components": [
        {"type": "Label", "fields": {"align": "Middle"}}]}]})";
    // Only part of the message is matched, so the wording around it may change.
    EXPECT_NE(loadScene("BadAlign", badAlign).find("\"Middle\" is not one of the choices"),
              std::string::npos);
    const std::string badBinding = R"({"format": 1, "objects": [{"name": "B", "components": [
        {"type": "PushButton", "fields": {"onClick": [
          {"target": "@nobody", "component": "UiTestCounter", "operation": "Count"}]}}]}]})";
    // Type and operation exist, so the unresolved target alone must stop the load.
    EXPECT_NE(loadScene("BadBinding", badBinding), "");
}

}  // namespace
}  // namespace cr::test
