/*
 * Turns the argument list into an AppOptions in one pass from left to right, and holds the text
 * shown for --help. An option that takes a value pulls in the next argument through a shared
 * lambda; numbers are converted and range-checked in locals before their field is written. The
 * first bad argument ends the parse with false and a message in `error`, while fields set before
 * it keep their new values. A rule that joins two options is checked after the loop.
 */
#include "platform/app/app_options.h"

#include <charconv>
#include <cmath>

#include "platform/core/message_text.h"

namespace cr {

namespace {

// Succeeds only if the number uses up the whole text, so "12abc", "1.5", " 7" and an empty string
// fail, as does a number too large for T. The type also decides about signs: "-1" parses as a
// signed integer but not as an unsigned one.
template <class T>
bool parseWhole(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan". They are refused here because the range checks of the
// callers would not catch them all: a NaN compares false with everything, and infinity is not
// below 0.
bool parseReal(const std::string& text, double& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// The application prints the game's own usage text straight after this, so the last line has to
// end with a newline. The list is separate from the parser below: a new option needs an entry in
// both.
std::string appUsage() {
    return "usage: clearround [options]\n"
           "  --headless            run without a window or audio device, as fast as possible\n"
           "  --no-render           with --headless: skip drawing entirely\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of unscaled time\n"
           "  --frame-time F        every frame lasts F seconds (headless default 1/60)\n"
           "  --size WxH            window or offscreen size (default 1280x720)\n"
           "  --scene NAME          the first scene (default: the first of the build list)\n"
           "  --render-scale S      draw the 3D scene at S (0.5..1) of the size, the 2D at full "
           "size;\n"
           "                        in a window S is the most, lowered while frames run long\n"
           "  --fixed-render-scale  keep the render scale in a window, however long frames take\n"
           "  --safe-area L,T,R,B   pixels the screen's cut-outs take from each edge\n"
           "  --seed N              seed of the random generator\n"
           "  --data-dir DIR        per-user data folder (saved progress, screenshots)\n"
           "  --content DIR         content folder\n"
           "  --script FILE         replay timed input from FILE\n"
           "  --trace FILE          write JSON Lines events to FILE ('-' for standard output)\n"
           "  --ads SETTINGS        test ad network: 'off' or 'fill=F,latency=S'\n"
           "  --stats               frame figures: a 'stats' trace event each second, a line at "
           "exit\n"
           "  --mark-presents       print 'first present' and 'first game frame' on standard\n"
           "                        output as each is presented (for timing the start)\n"
           "  --check-content       load every scene, check its content, report problems\n"
           "  --help                show this text\n";
}

bool parseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` onto the value, so the loop's own increment then passes over it. The next
        // argument is taken whatever it looks like: after "--scene --stats", the scene is
        // "--stats" and no statistics are switched on.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            // An empty value would quietly mean the default (for --data-dir, the real per-user
            // folder), which is never what an empty argument asked for.
            if (v.empty()) {
                error = a + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--no-render") {
            out.noRender = true;
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--mark-presents") {
            out.markPresents = true;
        } else if (a == "--fixed-render-scale") {
            out.fixedRenderScale = true;
        } else if (a == "--check-content") {
            out.checkContent = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later on the line still gives an error
            // instead of the help text.
            out.help = true;
        } else if (a == "--frames") {
            std::int64_t n = 0;
            if (!value(v)) return false;
            // 0 is allowed: the application's loop tests the limit before it runs a frame, so it
            // then runs no game frame.
            if (!parseWhole(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, not " + quotedForMessage(v);
                return false;
            }
            out.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!parseReal(v, s) || s < 0) {
                error = "--seconds needs a number of seconds, not " + quotedForMessage(v);
                return false;
            }
            out.seconds = s;
        } else if (a == "--frame-time") {
            double s = 0;
            if (!value(v)) return false;
            // Zero is refused because elapsed time grows by this amount each frame; at 0 a
            // --seconds limit above 0 would never be reached.
            if (!parseReal(v, s) || s <= 0 || s > 10) {
                error =
                    "--frame-time needs seconds above 0 and at most 10, not " + quotedForMessage(v);
                return false;
            }
            out.frameTime = s;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const auto x = v.find('x');
            int w = 0;
            int h = 0;
            // Splits at the first 'x': "1280x720" gives "1280" and "720". In "800x600x2" the
            // second part is "600x2", which parseWhole refuses. The test for npos has to come
            // first, since x + 1 would otherwise wrap to 0 and parse the text from its start.
            if (x == std::string::npos || !parseWhole(v.substr(0, x), w) ||
                !parseWhole(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT between 64 and 8192, not " + quotedForMessage(v);
                return false;
            }
            out.width = w;
            out.height = h;
            // Kept apart from the numbers, because "--size 1280x720" leaves the same width and
            // height as no --size at all.
            out.sizeGiven = true;
        } else if (a == "--render-scale") {
            double scale = 0.0;
            if (!value(v)) return false;
            if (!parseReal(v, scale) || scale < 0.5 || scale > 1.0) {
                error = "--render-scale needs a number from 0.5 to 1, not \"" + v + "\"";
                return false;
            }
            out.renderScale = static_cast<float>(scale);
        } else if (a == "--safe-area") {
            if (!value(v) || !parseSafeArea(v, out.safeArea, error)) return false;
        } else if (a == "--seed") {
            // Unsigned, so a negative seed is refused. 0 is a seed like any other, as the optional
            // field tells it from no seed given.
            std::uint64_t s = 0;
            if (!value(v)) return false;
            if (!parseWhole(v, s)) {
                error = "--seed needs a whole number, not " + quotedForMessage(v);
                return false;
            }
            out.seed = s;
        } else if (a == "--scene") {
            // The text options write straight into their field; when one is repeated, the last
            // value stands.
            if (!value(out.scene)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--content") {
            if (!value(out.contentDir)) return false;
        } else if (a == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (a == "--trace") {
            if (!value(out.traceFile)) return false;
        } else if (a == "--ads") {
            if (!value(out.ads)) return false;
        } else {
            error = "unknown argument " + quotedForMessage(a) + " (see --help)";
            return false;
        }
    }
    // Checked only after the loop, so that the two options may come in either order.
    if (out.noRender && !out.headless) {
        error = "--no-render works only with --headless";
        return false;
    }
    return true;
}

}  // namespace cr
