/*
 * Splits the command line: the game's own options go into a GameOptions, and everything else stays
 * in the argument list for the engine. Values are checked as they are taken. A rule that spans two
 * options waits until the whole list has been read.
 */
#include "app/game_options.h"

#include <charconv>

namespace game {

namespace {

// A whole number from `low` to `high`, written plainly ("3", not "3.0" or " 3").
std::optional<int> wholeInRange(const std::string& text, int low, int high) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must end exactly at the end of the text: "3x" stops after the 3 and is refused.
    // Empty text and numbers too big for int arrive here as errors.
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

std::string gameUsage() {
    return "  --level N             start level N (1 to 10) at once, skipping the menus and the\n"
           "                        unlock progress (a development start)\n"
           "  --animal K            with --level: ride animal K (1 or 2, default 1)\n"
           "  --autopilot key|touch ride every course through the stick and the jump key (key) or\n"
           "                        the on-screen jump button (touch); with --headless it prints "
           "a\n"
           "                        summary when the ride ends and exits 0 for a win, 1 "
           "otherwise\n";
}

bool takeGameOptions(std::vector<std::string>& args, GameOptions& out, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--level" && a != "--animal" && a != "--autopilot") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // Taken as the value whatever it looks like, so "--level --animal" fails with "--animal"
        // as the level number. A repeated option keeps its last value.
        const std::string& v = args[++i];
        if (a == "--level") {
            out.level = wholeInRange(v, 1, 10);
            if (!out.level) {
                error = "--level needs a level number from 1 to 10, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--animal") {
            out.animal = wholeInRange(v, 1, 2);
            if (!out.animal) {
                error = "--animal needs an animal number, 1 or 2, not \"" + v + "\"";
                return false;
            }
        } else {
            out.autopilot = autopilot::parseJumpPath(v);
            if (!out.autopilot) {
                error = "--autopilot needs \"key\" or \"touch\", not \"" + v + "\"";
                return false;
            }
        }
    }
    // Tested after the loop so that --animal may also stand before --level.
    if (out.animal && !out.level) {
        error = "--animal works only with --level (in the menus the animal is chosen there)";
        return false;
    }
    // The caller's list changes only on success; until here the loop still reads from it.
    args = std::move(rest);
    return true;
}

}  // namespace game
