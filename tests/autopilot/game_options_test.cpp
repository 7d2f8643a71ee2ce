/*
 * Checks how takeGameOptions splits a command line: it takes the game's own options with their
 * values out of the list, stores them in GameOptions and leaves the rest for the engine. Options
 * that are not given stay unset. On a bad value it returns false and gives the reason in the error
 * text.
 */
#include "app/game_options.h"

#include <gtest/gtest.h>

namespace {

struct BadCase {
    std::vector<std::string> args;
    std::string message;  // a part of the error
};

TEST(GameOptions, TakesItsOwnAndLeavesTheEngineArguments) {
    std::vector<std::string> args{"--headless", "--level", "10",          "--frames", "5",
                                  "--animal",   "2",       "--autopilot", "touch"};
    game::GameOptions options;
    std::string error;
    ASSERT_TRUE(game::takeGameOptions(args, options, error)) << error;
    // The engine's arguments stood between the game's; they keep their order, and "5" stays with
    // --frames.
    EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--frames", "5"}));
    EXPECT_EQ(options.level, 10);
    EXPECT_EQ(options.animal, 2);
    EXPECT_EQ(options.autopilot, autopilot::JumpPath::Touch);
}

TEST(GameOptions, WithoutThemNothingChanges) {
    std::vector<std::string> args{"--scene", "Play"};
    game::GameOptions options;
    std::string error;
    ASSERT_TRUE(game::takeGameOptions(args, options, error));
    EXPECT_EQ(args.size(), 2u);
    EXPECT_FALSE(options.level || options.animal || options.autopilot);
}

TEST(GameOptions, BadValuesAreRefusedWithAReason) {
    // The level must be a whole number with nothing around it, so "3.0" and " 3" are refused too.
    // The bad animals come with a good level, so that their own range is what fails.
    const std::vector<BadCase> cases = {
        {{"--level", "0"}, "from 1 to 10"},
        {{"--level", "11"}, "from 1 to 10"},
        {{"--level", "3.0"}, "not \"3.0\""},
        {{"--level", "three"}, "not \"three\""},
        {{"--level", " 3"}, "from 1 to 10"},
        {{"--level"}, "needs a value"},
        {{"--level", "2", "--animal", "3"}, "1 or 2"},
        {{"--level", "2", "--animal", "0"}, "1 or 2"},
        {{"--animal", "1"}, "only with --level"},
        {{"--autopilot", "mouse"}, "\"key\" or \"touch\""},
        {{"--autopilot"}, "needs a value"},
    };
    for (const BadCase& c : cases) {
        // A copy, because takeGameOptions changes the list it is given.
        std::vector<std::string> args = c.args;
        game::GameOptions options;
        std::string error;
        EXPECT_FALSE(game::takeGameOptions(args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
