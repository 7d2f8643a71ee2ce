/*
 * Turns script text into a time-sorted command list. Each line loses its comment, is split into
 * words, and is checked for the `at` prefix, a time, a known verb and that verb's exact number of
 * arguments; the first bad line ends the parse. Loading adds a size-capped file read and puts the
 * source in front of the error. Names of sticks, buttons and keys are not checked here, since the
 * parser has no world to ask.
 */
#include "platform/app/input_script.h"

#include "platform/core/message_text.h"
#include "platform/storage/durable_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace cr {

namespace {

// Long soak scripts run to a few hundred kilobytes.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// from_chars ignores the locale and takes no leading plus or blanks. Requiring ptr == end refuses
// trailing text, so "0.5s" fails, and the finite check is needed because "inf" and "nan" do parse.
bool parseNumber(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

bool parseInputScript(const std::string& text, InputScript& out, std::string& error) {
    // Starts from an empty list, but commands read before a bad line stay in `out` when the parse
    // fails, so use it only after success.
    out.commands.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const auto hash = raw.find('#');
        const std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        const auto words = splitWords(line);
        // Blank and comment-only lines are skipped after being counted, so messages keep the
        // script's real line numbers.
        if (words.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (words[0] != "at") return fail("expected \"at SECONDS COMMAND ...\"");
        if (words.size() < 3) return fail("expected \"at SECONDS COMMAND ...\"");
        ScriptCommand cmd;
        cmd.line = lineNo;
        if (!parseNumber(words[1], cmd.at) || cmd.at < 0.0) {
            return fail(quotedForMessage(words[1]) + " is not a time in seconds");
        }
        const std::string& verb = words[2];
        // Words after `at`, the time and the verb: `at 1.0 stick CharacterMove 0 1` has 6 words,
        // so 3 arguments. The size check above keeps this unsigned subtraction from wrapping.
        const std::size_t args = words.size() - 3;
        auto needArgs = [&](std::size_t n) {
            return args == n ? true
                             : fail(quotedForMessage(verb) + " takes " + std::to_string(n) +
                                    " argument(s)");
        };
        if (verb == "click" || verb == "press" || verb == "release" || verb == "tap" ||
            verb == "key") {
            if (!needArgs(1)) return false;
            cmd.target = words[3];
            cmd.kind = verb == "click"     ? ScriptCommand::Kind::Click
                       : verb == "press"   ? ScriptCommand::Kind::Press
                       : verb == "release" ? ScriptCommand::Kind::Release
                       : verb == "tap"     ? ScriptCommand::Kind::Tap
                                           : ScriptCommand::Kind::Key;
        } else if (verb == "stick") {
            if (!needArgs(3)) return false;
            cmd.kind = ScriptCommand::Kind::Stick;
            cmd.target = words[3];
            double h = 0.0;
            double v = 0.0;
            if (!parseNumber(words[4], h) || !parseNumber(words[5], v)) {
                return fail("stick axes must be numbers");
            }
            if (h < -1.0 || h > 1.0 || v < -1.0 || v > 1.0)
                return fail("stick axes must be within -1 .. 1");
            cmd.horizontal = static_cast<float>(h);
            cmd.vertical = static_cast<float>(v);
        } else if (verb == "quit") {
            if (!needArgs(0)) return false;
            cmd.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command " + quotedForMessage(verb));
        }
        out.commands.push_back(cmd);
    }
    // Lines may be written in any time order. The sort is stable, so a press and a release both at
    // 2.0 keep their written order, and ScriptPlayer depends on it because it stops at the first
    // command not yet due.
    std::stable_sort(out.commands.begin(), out.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return true;
}

bool loadInputScript(const std::string& path, InputScript& out, std::string& error) {
    std::string text;
    if (!storage::readRegularFile(path, kMaxScriptBytes, text, error)) {
        error = "--script: " + error;
        return false;
    }
    if (!parseInputScript(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace cr
