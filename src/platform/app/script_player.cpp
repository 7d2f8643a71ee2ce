#include "platform/app/script_player.h"

#include "platform/core/world.h"

namespace cr {

void ScriptPlayer::frameStarted(World& world) {
    constexpr double kTolerance = 1e-9;
    const double now = world.clock().unscaledTime();
    Controls& controls = world.controls();
    while (next_ < script_.commands.size() && script_.commands[next_].at <= now + kTolerance) {
        const ScriptCommand& cmd = script_.commands[next_++];
        switch (cmd.kind) {
            case ScriptCommand::Kind::Click: {
                std::string whyNot = "there is no user interface to click in";
                if (!click || !click(world, cmd.target, whyNot)) {
                    failed_ = true;
                    failure_ = "script line " + std::to_string(cmd.line) + ": cannot click \"" +
                               cmd.target + "\": " + whyNot;
                    world.log("error: " + failure_);
                    world.requestQuit();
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
                world.requestQuit();
                break;
        }
    }
}

}  // namespace cr
