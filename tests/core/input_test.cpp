// The controls layer, input scripts and the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/app_options.h"
#include "platform/app/input_script.h"
#include "platform/app/script_player.h"
#include "platform/core/message_text.h"
#include "platform/core/world.h"
#include "test_support.h"

namespace cr {
namespace {

// Drives button, key and stick state by hand, feeds text to the script and option parsers, and
// compares the readings, error strings and warnings that come back. Script text goes through
// parseInputScript into an InputScript; a ScriptPlayer made from it and added to a World then
// applies the commands to that World's controls as runFrame moves time on. Warnings are caught
// either through the warn callback of a bare Controls or as "log" events in a World's in-memory
// trace, opened before the run. Quoting, options and safe-area insets are tested without a World.
TEST(Controls, ButtonsAndKeysHaveOneEdgePerPress) {
    World world;
    Controls& c = world.controls();
    world.runFrame(0.01);
    c.pressButton("Jump");
    EXPECT_TRUE(c.buttonHeld("Jump"));
    EXPECT_TRUE(c.buttonWentDown("Jump"));
    // Running a frame ends the edge but not the hold; the hold lasts until releaseButton.
    world.runFrame(0.01);
    EXPECT_TRUE(c.buttonHeld("Jump"));
    EXPECT_FALSE(c.buttonWentDown("Jump"));
    c.pressButton("Jump");  // already held: no new edge
    EXPECT_FALSE(c.buttonWentDown("Jump"));
    c.releaseButton("Jump");
    EXPECT_FALSE(c.buttonHeld("Jump"));

    // A tap needs no release: it reads as held with an edge at once, and the next runFrame lets it
    // go.
    c.tapButton("Jump");
    EXPECT_TRUE(c.buttonHeld("Jump"));
    EXPECT_TRUE(c.buttonWentDown("Jump"));
    world.runFrame(0.01);
    EXPECT_FALSE(c.buttonHeld("Jump"));

    c.keyDown("k");
    EXPECT_TRUE(c.keyWentDown("k"));
    c.keyDown("k");  // key repeat while held
    // This frame uses up the edge of the real press, so an edge seen after the next keyDown could
    // only come from the repeat.
    world.runFrame(0.01);
    c.keyDown("k");
    EXPECT_FALSE(c.keyWentDown("k"));
    c.keyUp("k");
    // Up and down again without a frame in between still counts as a new press.
    c.keyDown("k");
    EXPECT_TRUE(c.keyWentDown("k"));
}

TEST(Controls, AnUnregisteredStickReadsZeroAndWarnsOnce) {
    Controls c;
    int warnings = 0;
    c.warn = [&](const std::string&) { ++warnings; };
    // The value is kept although the name is not registered yet: after registerStick below, the
    // same 0.5 is read without a second setStick.
    c.setStick("CharacterMove", {0.5f, 0.5f});
    EXPECT_EQ(c.stick("CharacterMove").vertical, 0.0f);
    EXPECT_EQ(c.stick("CharacterMove").horizontal, 0.0f);
    EXPECT_EQ(warnings, 1);
    c.registerStick("CharacterMove");
    EXPECT_EQ(c.stick("CharacterMove").vertical, 0.5f);
    // An override covers the stored value instead of replacing it, so clearing it brings back the
    // horizontal 0.5 set earlier. The first number of the pair is horizontal, the second vertical.
    c.setStickOverride("CharacterMove", {-1.0f, 0.25f});
    EXPECT_EQ(c.stick("CharacterMove").horizontal, -1.0f);
    c.clearStickOverride("CharacterMove");
    EXPECT_EQ(c.stick("CharacterMove").horizontal, 0.5f);
    EXPECT_EQ(warnings, 1);
}

// A stick hidden with its panel is unregistered and reads 0 without a warning; once its scene has
// gone, the name counts as unknown again.
TEST(Controls, AHiddenStickReadsZeroSilentlyAndAnUnknownOneWarnsOnce) {
    Controls c;
    std::vector<std::string> warnings;
    c.warn = [&](const std::string& line) { warnings.push_back(line); };
    c.registerStick("CharacterMove");
    c.setStick("CharacterMove", {0.5f, 0.5f});
    c.unregisterStick("CharacterMove");  // its panel is hidden
    // Several reads, so that a warning given on a later read would show up too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.stick("CharacterMove").vertical, 0.0f);
    EXPECT_TRUE(warnings.empty());
    c.registerStick("CharacterMove");  // shown again
    c.setStick("CharacterMove", {0.0f, 1.0f});
    EXPECT_EQ(c.stick("CharacterMove").vertical, 1.0f);

    // A name no stick has registered, and the hidden one after its scene has gone.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.stick("Camera").horizontal, 0.0f);
    c.unregisterStick("CharacterMove");
    // The name has to be unregistered when the scene changes to be forgotten. Unregistering alone
    // left it known, as the silent reads above show.
    c.sceneChanged();
    EXPECT_EQ(c.stick("CharacterMove").vertical, 0.0f);
    EXPECT_EQ(c.stick("CharacterMove").vertical, 0.0f);
    // Five reads of unknown names give two warnings, one per name: three reads of Camera and two
    // of CharacterMove.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"Camera\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"CharacterMove\""), std::string::npos) << warnings[1];

    // A stick still shown when the scene changes (kept across the load) stays known.
    c.registerStick("Kept");
    // Here the stick is still registered at the scene change, so its name survives, and
    // unregistering it afterwards counts as hiding it.
    c.sceneChanged();
    c.unregisterStick("Kept");
    EXPECT_EQ(c.stick("Kept").vertical, 0.0f);
    EXPECT_EQ(warnings.size(), 2u);
}

// Registers its stick while it is shown, as the on-screen stick does.
class StickControl : public Component {
  protected:
    // Tying registration to enabling means that deactivating the object unregisters the stick
    // without any call from the test.
    void onEnabled() override { world().controls().registerStick("CharacterMove"); }
    void onDisabled() override { world().controls().unregisterStick("CharacterMove"); }
};

TEST(Controls, ASceneLoadForgetsTheSticksOfTheSceneBefore) {
    World world;
    world.setLogToStderr(false);
    // The trace has to be open before the first read, because the warnings are counted from its
    // lines.
    world.trace().openInMemory();
    test::addScene(world, "Ride", 0, [](World& w) { w.create("Buttons").add<StickControl>(); });
    test::addScene(world, "Menu", 1, [](World& w) { w.create("Title"); });
    // Counts every log line since the start, not just those about sticks, so the expected 0 and 1
    // are running totals and any other logged message would break them.
    auto warnings = [&] {
        int n = 0;
        for (const auto& line : world.trace().lines())
            n += line["event"] == "log";
        return n;
    };
    ASSERT_TRUE(world.loadNow("Ride"));
    world.runFrame(0.01);
    // Runs onDisabled, so the stick is hidden but its scene is still loaded: the read below stays
    // silent.
    world.findByName("Buttons")->setActive(false);
    EXPECT_EQ(world.controls().stick("CharacterMove").vertical, 0.0f);
    EXPECT_EQ(warnings(), 0);
    // The test never calls sceneChanged itself; the load has to make the controls forget the name.
    // The two reads after it then share one warning.
    ASSERT_TRUE(world.loadNow("Menu"));
    EXPECT_EQ(world.controls().stick("CharacterMove").vertical, 0.0f);
    EXPECT_EQ(world.controls().stick("CharacterMove").vertical, 0.0f);
    EXPECT_EQ(warnings(), 1);
}

TEST(InputScript, ParsesEveryCommand) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        parseInputScript("# a ride\n"
                         "at 2 tap Jump\n"
                         "at 0.5 click PlayButton   # trailing comment\n"
                         "\n"
                         "at 1 stick CharacterMove -0.5 1\n"
                         "at 2 press Jump\nat 2.5 release Jump\nat 3 key k\nat 9 quit\n",
                         s, error))
        << error;
    // The comment line and the blank line add no command. The rest are ordered by time, so the
    // click at 0.5 comes first although the tap at 2 stands above it in the text.
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Click);
    EXPECT_EQ(s.commands[0].target, "PlayButton");
    EXPECT_EQ(s.commands[1].kind, ScriptCommand::Kind::Stick);
    EXPECT_FLOAT_EQ(s.commands[1].horizontal, -0.5f);
    EXPECT_EQ(s.commands[2].kind, ScriptCommand::Kind::Tap);  // same time: file order kept
    EXPECT_EQ(s.commands[3].kind, ScriptCommand::Kind::Press);
    EXPECT_EQ(s.commands[6].kind, ScriptCommand::Kind::Quit);
}

TEST(InputScript, RejectsMalformedLinesWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"at 1 click\n", "line 1"},        {"# ok\nat x tap Jump\n", "line 2"},
        {"at -1 quit\n", "line 1"},        {"at 1 stick S 2 0\n", "within -1 .. 1"},
        {"at 1 stick S a b\n", "numbers"}, {"at 1 dance\n", "unknown command"},
        {"tap Jump\n", "line 1"},          {"\n\nat 1 quit now\n", "line 3"},
        {"at nan quit\n", "line 1"},
    };
    for (const auto& [text, expected] : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(parseInputScript(text, s, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
    }
}

TEST(InputScript, CommandsApplyAtTheFirstFrameAtOrAfterTheirTime) {
    World world;
    InputScript s;
    std::string error;
    ASSERT_TRUE(parseInputScript("at 0.05 press Jump\nat 0.1 quit\n", s, error));
    world.addSystem(std::make_unique<ScriptPlayer>(s));
    std::vector<std::uint64_t> heldFrames;
    // The limit of 10 frames ends the loop even if the quit never arrives; the check after it then
    // fails instead of the test hanging.
    for (int i = 0; i < 10 && !world.quitRequested(); ++i) {
        world.runFrame(0.02);  // frames start at t = 0, 0.02, 0.04, 0.06, ...
        // Read after the frame has run, so a press applied during a frame counts for that frame.
        // Frames are numbered from 1, so frame n starts at (n - 1) * 0.02: frame 4 at 0.06 and
        // frame 6 at 0.10.
        if (world.controls().buttonHeld("Jump")) heldFrames.push_back(world.clock().frame());
    }
    ASSERT_FALSE(heldFrames.empty());
    EXPECT_EQ(heldFrames.front(), 4u);  // t = 0.06 is the first at or after 0.05
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(world.clock().frame(), 6u);  // t = 0.10
}

TEST(InputScript, AClickWithoutAUserInterfaceFailsTheRun) {
    World world;
    world.setLogToStderr(false);
    InputScript s;
    std::string error;
    // The parser accepts any target name; whether it can be clicked only shows when the command is
    // applied.
    ASSERT_TRUE(parseInputScript("at 0 click Missing\n", s, error));
    auto& player = world.addSystem(std::make_unique<ScriptPlayer>(s));
    world.runFrame(0.02);
    EXPECT_TRUE(player.failed());
    EXPECT_NE(player.failure().find("Missing"), std::string::npos);
    // A failed command also asks the World to quit, so the run does not carry on after it.
    EXPECT_TRUE(world.quitRequested());
}

// A typo in a script's input name did nothing and said nothing; now each unused name is reported
// once at the end of the run, and the names the game did use are not.
TEST(InputScript, NamesNothingReadsAreReportedOncePerName) {
    World world;
    world.setLogToStderr(false);
    world.trace().openInMemory();
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        parseInputScript("at 0 tap Jump\n"
                         "at 0 tap Jmup\n"
                         "at 0.02 press Jmup\n"
                         "at 0 stick Move 0 1\n"
                         "at 0 stick Mvoe 0 1\n"
                         "at 0 key k\n"
                         "at 0 key kk\n"
                         "at 9 tap NeverReached\n",
                         s, error))
        << error;
    auto& player = world.addSystem(std::make_unique<ScriptPlayer>(s));
    // Registering the stick is what marks Move as used; unlike the button and the key, it is never
    // read here.
    world.controls().registerStick("Move");
    // These frames start at 0, 0.02 and 0.04, so every command but the one at 9 is applied. The
    // reads make Jump and k count as used.
    for (int i = 0; i < 3; ++i) {
        world.runFrame(0.02);
        (void)world.controls().buttonHeld("Jump");
        (void)world.controls().keyWentDown("k");
    }
    // Jmup appears in two commands but counts once, next to Mvoe and kk. NeverReached is left out,
    // as its time never came.
    EXPECT_EQ(player.reportUnusedInputs(world), 3);
    std::vector<std::string> warnings;
    for (const auto& line : world.trace().lines()) {
        if (line["event"] == "log") warnings.push_back(line["value"]);
    }
    ASSERT_EQ(warnings.size(), 3u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("line 2: no scene of this run reads a button named \"Jmup\""),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("registers a stick named \"Mvoe\""), std::string::npos);
    EXPECT_NE(warnings[2].find("reads a key named \"kk\""), std::string::npos);
}

TEST(MessageText, EscapesControlCharactersAndShortensLongNames) {
    struct Case {
        std::string text;
        // Limits the bytes taken from the text, not the quotes or the note after them: with 4, ten
        // million x's keep four and report 10,000,000 - 4 = 9,999,996.
        std::size_t maxBytes;
        std::string expected;
    };
    // The text with a zero byte is given its length of 3, because a string built from the bare
    // literal would end before that byte.
    const std::vector<Case> cases = {
        {"Jump", 80, "\"Jump\""},
        {std::string("a\0b", 3), 80, "\"a\\x00b\""},
        {"two\nlines\tand \"quotes\" \\", 80, "\"two\\nlines\\tand \\\"quotes\\\" \\\\\""},
        {"\x1b[31m", 80, "\"\\x1B[31m\""},
        {std::string(10'000'000, 'x'), 4, "\"xxxx\" (+9999996 more bytes, not shown)"},
        {"caf\xC3\xA9!", 4, "\"caf\" (+3 more bytes, not shown)"},  // not cut inside the é
        {"", 80, "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedForMessage(c.text, c.maxBytes), c.expected) << c.expected;
}

TEST(AppOptions, ParsesAndRejects) {
    AppOptions o;
    std::string error;
    // Asserted rather than expected, because the checks below dereference values that a failed
    // parse may leave unset.
    ASSERT_TRUE(parseAppOptions(
        {"--headless",     "--frames", "10",          "--frame-time", "0.02",
         "--seed",         "7",        "--scene",     "MainMenu",     "--data-dir",
         "/tmp/x",         "--trace",  "-",           "--size",       "640x360",
         "--render-scale", "0.7",      "--safe-area", "90,0,40,30",   "--fixed-render-scale"},
        o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.frames, 10);
    EXPECT_DOUBLE_EQ(*o.frameTime, 0.02);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.width, 640);
    EXPECT_FLOAT_EQ(o.renderScale, 0.7f);
    EXPECT_TRUE(o.fixedRenderScale);
    EXPECT_EQ(o.safeArea, (SafeArea{90, 0, 40, 30}));

    // Each entry is a complete argument list, so each must be refused on its own account: a
    // missing or empty value, text that is not a number, a value out of range, or the wrong number
    // of parts, as in "1,2,3," whose fourth part is empty.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--frame-time", "0"},
        {"--seconds", "x"},
        {"--size", "100"},
        {"--size", "10x10"},
        {"--bogus"},
        {"--no-render"},
        {"--seed", "-3"},
        {"--render-scale", "0.4"},
        {"--render-scale", "1.5"},
        {"--render-scale", "nan"},
        {"--safe-area", "1,2,3"},
        {"--safe-area", "1,2,3,4,5"},
        {"--safe-area", "-1,0,0,0"},
        {"--safe-area", "1,2,3,"},
        {"--safe-area", "0,0,0,5000"},
        {"--safe-area", "a,b,c,d"},
        {"--ads", ""},
        {"--scene", ""},
        {"--data-dir", ""},
        {"--script", ""},
        {"--trace", ""},
        {"--content", ""},
    };
    for (const auto& args : bad) {
        // Fresh for each case, so a message left by one refusal cannot pass for the next one's.
        AppOptions out;
        std::string why;
        EXPECT_FALSE(parseAppOptions(args, out, why)) << args[0];
        EXPECT_FALSE(why.empty());
    }
}

// Insets that leave no room never turn the safe area inside out.
TEST(SafeArea, LeavesWhatTheInsetsDoNotTakeAndNothingLessThanNothing) {
    struct Case {
        SafeArea safe;
        glm::vec2 min, max;
    };
    const glm::vec2 screen{100, 50};
    // The insets are min x, min y, max x, max y: {10, 5, 20, 15} on 100 x 50 leaves 10 to 100 - 20
    // = 80 across and 5 to 50 - 15 = 35 down. Insets of 80 and 40 ask for 120 of 100, so both
    // edges meet at 100 * 80 / 120 = 66.67. An inset of 60 on a height of 50 stops at 50.
    const Case cases[] = {
        {{}, {0, 0}, {100, 50}},
        {{10, 5, 20, 15}, {10, 5}, {80, 35}},
        {{80, 0, 40, 0}, {200.0f / 3.0f, 0}, {200.0f / 3.0f, 50}},  // crossing: split 2 : 1
        {{0, 60, 0, 0}, {0, 50}, {100, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.safe.min(screen).x, c.min.x, 1e-4f);
        EXPECT_NEAR(c.safe.min(screen).y, c.min.y, 1e-4f);
        EXPECT_NEAR(c.safe.max(screen).x, c.max.x, 1e-4f);
        EXPECT_NEAR(c.safe.max(screen).y, c.max.y, 1e-4f);
    }
}

}  // namespace
}  // namespace cr
