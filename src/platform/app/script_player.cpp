/*
 * Plays a sorted script into the world and afterwards checks whether its inputs reached anything.
 * `next_` marks the first command not yet run: frameStarted moves it past those that are due, and
 * reportUnusedInputs looks only at the ones before it. A click goes through the `click` callback
 * and ends the run if it fails, while a stick, button or key name that nothing used can be known
 * only at the end and gives a warning.
 */
#include "platform/app/script_player.h"

#include <set>
#include <utility>

#include "platform/core/message_text.h"
#include "platform/core/world.h"

namespace cr {

void ScriptPlayer::frameStarted(World& world) {
    constexpr double kTolerance = 1e-9;
    const double now = world.clock().unscaledTime();
    Controls& controls = world.controls();
    // A slow frame may make several commands due at once; they apply together, in script order.
    // The tolerance covers rounding in the clock: ten steps of 0.1 add up to just under 1.0, yet a
    // command at 1.0 must still run then.
    while (next_ < script_.commands.size() && script_.commands[next_].at <= now + kTolerance) {
        const ScriptCommand& cmd = script_.commands[next_++];
        switch (cmd.kind) {
            case ScriptCommand::Kind::Click: {
                std::string whyNot = "there is no user interface to click in";
                // The default reason stands when no callback is set; a callback that fails can put
                // its own in its place.
                if (!click || !click(world, cmd.target, whyNot)) {
                    failed_ = true;
                    failure_ = "script line " + std::to_string(cmd.line) + ": cannot click " +
                               quotedForMessage(cmd.target) + ": " + whyNot;
                    world.log("error: " + failure_);
                    world.requestQuit();
                    // Commands after the failed click are left unrun, even those due in this same
                    // frame.
                    return;
                }
                break;
            }
            case ScriptCommand::Kind::Stick:
                controls.setStickOverride(cmd.target, {cmd.horizontal, cmd.vertical});
                break;
            case ScriptCommand::Kind::Press:
                controls.pressButton(cmd.target);
                break;
            case ScriptCommand::Kind::Release:
                controls.releaseButton(cmd.target);
                break;
            case ScriptCommand::Kind::Tap:
                controls.tapButton(cmd.target);
                break;
            case ScriptCommand::Kind::Key:
                controls.keyDown(cmd.target);
                controls.keyUp(cmd.target);  // went down this frame; not held
                break;
            case ScriptCommand::Kind::Quit:
                // The loop goes on after this, so commands due in the same frame but placed after
                // `quit` still apply.
                world.requestQuit();
                break;
        }
    }
}

int ScriptPlayer::reportUnusedInputs(World& world) const {
    const Controls& controls = world.controls();
    // Keyed by kind and name, so a press and a release of Jump give one warning, for the earlier
    // command. The `const char*` is compared by address, which works because each kind's text is
    // assigned at a single place in the switch below.
    std::set<std::pair<const char*, std::string>> reported;
    for (std::size_t i = 0; i < next_; ++i) {
        const ScriptCommand& cmd = script_.commands[i];
        const char* what = nullptr;
        bool used = true;
        switch (cmd.kind) {
            case ScriptCommand::Kind::Stick:
                what = "stick";
                used = controls.stickEverRegistered(cmd.target);
                break;
            case ScriptCommand::Kind::Press:
            case ScriptCommand::Kind::Release:
            case ScriptCommand::Kind::Tap:
                what = "button";
                used = controls.buttonEverRead(cmd.target);
                break;
            case ScriptCommand::Kind::Key:
                what = "key";
                used = controls.keyEverRead(cmd.target);
                break;
            // These leave `used` true and are skipped: a failed click has already been reported,
            // and quit names nothing.
            case ScriptCommand::Kind::Click:
            case ScriptCommand::Kind::Quit:
                break;
        }
        if (used || !reported.emplace(what, cmd.target).second) continue;
        world.log("warning: script line " + std::to_string(cmd.line) + ": no scene of this run " +
                  (cmd.kind == ScriptCommand::Kind::Stick ? "registers" : "reads") + " a " + what +
                  " named " + quotedForMessage(cmd.target) + "; the command did nothing");
    }
    return static_cast<int>(reported.size());
}

}  // namespace cr
