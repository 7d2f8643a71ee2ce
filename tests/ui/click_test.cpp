/*
 * Tests clicks that name their target, both through ui.click() directly and from an input script
 * played by ScriptPlayer. Each test starts from a small menu with two buttons and watches the
 * bench's counter to see whether bindings ran. Refused clicks must explain themselves in exact
 * words, and a refusal inside a script must make the player fail with that reason.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/app/input_script.h"
#include "platform/app/script_player.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

// A menu: Canvas/Menu/Play in the middle, Canvas/Menu/Quit below it.
struct Menu : UiBench {
    Menu() {
        canvas = &world.create("Canvas");
        canvas->add<Canvas>();
        menu = &placed("Menu", canvas, {0, 0}, {400, 400});
        play = &button("Play", menu, {0, 0});
        quit = &button("Quit", menu, {0, 120});
    }
    Entity* canvas = nullptr;
    Entity* menu = nullptr;
    PushButton* play = nullptr;
    PushButton* quit = nullptr;
};

// Inheriting Menu lets test bodies use play, quit, ui and counter directly, and gives every test a
// newly built menu.
class UiClick : public ::testing::Test, public Menu {};

TEST_F(UiClick, AScriptClickFailsWithTheReasonItCannotReachTheButton) {
    struct Case {
        const char* name;
        // Applied to the case's own menu just before the click, to put in place the one obstacle
        // that reason describes.
        std::function<void(Menu&)> setUp;
        std::string target;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", [](Menu&) {}, "Settings", "there is no object named \"Settings\""},
        {"not a button", [](Menu&) {}, "Menu", "\"Canvas/Menu\" has no PushButton"},
        {"parent hidden", [](Menu& t) { t.menu->setActive(false); }, "Play",
         "\"Canvas/Menu/Play\" is hidden: an object above it is inactive"},
        {"itself hidden", [](Menu& t) { t.play->entity().setActive(false); }, "Play",
         "\"Canvas/Menu/Play\" is hidden: the object is inactive"},
        {"component disabled", [](Menu& t) { t.play->setEnabled(false); }, "Play",
         "\"Canvas/Menu/Play\" is hidden: its PushButton is disabled"},
        {"not interactable", [](Menu& t) { t.play->setInteractable(false); }, "Play",
         "\"Canvas/Menu/Play\" is not interactable"},
        {"covered",
         [](Menu& t) {
             // Added to the canvas after Menu and large enough to lie over Play, so the refusal
             // names this panel rather than the button's own parent.
             t.placed("Dim", t.canvas, {0, 0}, {1280, 720}).add<Panel>();
         },
         "Play", "\"Canvas/Menu/Play\" is covered by \"Canvas/Dim\""},
        {"off the screen",
         [](Menu& t) {
             t.play->entity().component<ScreenRect>()->offset = {2000, 0};
         },
         "Play", "\"Canvas/Menu/Play\" is off the screen"},
        {"no area",
         [](Menu& t) {
             // Zero width with the height kept: one empty side is enough to leave no area to
             // press.
             t.play->entity().component<ScreenRect>()->size = {0, 80};
         },
         "Play", "\"Canvas/Menu/Play\" has no area on the screen"},
    };
    for (const Case& c : cases) {
        // Changes such as a hidden parent or a covering panel would otherwise carry over and alter
        // the reason the next case gets.
        Menu fresh;  // each case on its own menu
        c.setUp(fresh);
        std::string why;
        EXPECT_FALSE(fresh.ui.click(c.target, why)) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        EXPECT_EQ(fresh.counter->clicks, 0) << c.name;
    }
}

TEST_F(UiClick, AScriptClickPressesAndReleasesAtTheCentreAndRunsTheBindings) {
    // The assignment replaces Play's whole binding list, so one click should store 1 through
    // Remember and raise the count once through Count.
    play->onClick = {bindingTo(*counter, "Remember", 1), bindingTo(*counter, "Count")};
    std::string why;
    ASSERT_TRUE(ui.click("Play", why)) << why;
    EXPECT_EQ(counter->remembered, (std::vector<int>{1}));
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(play->pressed()) << "the press was released";

    // By path, and a name shared with a hidden object picks the shown button.
    ASSERT_TRUE(ui.click("Canvas/Menu/Quit", why)) << why;
    EXPECT_EQ(counter->clicks, 2);
    // Shares its name with the shown Quit but sits directly under the canvas, so the name alone
    // matches two objects. The count reaching 3 shows that the click went to the visible one.
    Entity& hiddenTwin = placed("Quit", canvas, {0, -200}, {100, 50});
    hiddenTwin.add<PushButton>();
    hiddenTwin.setActive(false);
    ASSERT_TRUE(ui.click("Quit", why)) << why;
    EXPECT_EQ(counter->clicks, 3);

    // A label over the button (its caption) does not cover it.
    placed("Caption", &play->entity(), {0, 0}, {200, 80}).add<Label>().setText("Play");
    EXPECT_TRUE(ui.click("Play", why)) << why;
}

TEST_F(UiClick, TheScriptPlayerClicksThroughTheUi) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("at 0 click Play\nat 0.05 click Missing\n", script, error))
        << error;
    auto& player = world.addSystem(std::make_unique<ScriptPlayer>(script));
    // The player reaches the UI only through this callback; a false return with whyNot filled in
    // is what later appears in failure().
    player.click = [this](World&, const std::string& object, std::string& whyNot) {
        return ui.click(object, whyNot);
    };
    // One frame of 0.02 s runs the click due at 0 but not the one at 0.05, so the player has not
    // failed yet.
    world.runFrame(0.02);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(player.failed());
    // Up to five more frames take the time to about 0.12 s, past the second click at 0.05; the
    // limit keeps a player that never fails from looping forever.
    for (int i = 0; i < 5 && !player.failed(); ++i)
        world.runFrame(0.02);
    EXPECT_TRUE(player.failed());
    EXPECT_NE(player.failure().find("there is no object named \"Missing\""), std::string::npos)
        << player.failure();
}

}  // namespace
}  // namespace cr::test
