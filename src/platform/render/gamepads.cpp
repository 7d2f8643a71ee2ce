/*
 * Turns SDL game controller events into the program's own input events. After start() has brought
 * the subsystem up, pollEvents() drains SDL's queue through translate(), which opens and closes
 * controllers and keeps one record per pad, keyed by SDL's instance id. That record holds the
 * buttons now down and the last stick position, so repeated reports can be dropped and an
 * unplugged pad can be brought back to rest. Button changes go through buttonChanged(), whether
 * they come from the player or from a removal.
 */
#include "platform/render/gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace cr::render {
namespace {

// SDL axis values run from -32768 to 32767; y grows downward.
float axisValue(Sint16 raw) {
    // -32768 / 32767 is slightly below -1, so the clamp keeps both ends of the range symmetrical.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

std::optional<PadButton> padButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// These two buttons are reported as the escape key instead of as pad buttons, so padButton() has
// no case for them.
bool actsAsEscape(int sdlButton) {
    return sdlButton == SDL_CONTROLLER_BUTTON_B || sdlButton == SDL_CONTROLLER_BUTTON_BACK;
}

}  // namespace

Gamepads::~Gamepads() {
    // Controllers are closed before the subsystem that owns them shuts down.
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::start(std::string* error) {
    if (started_) return true;
    // Controllers keep working while the window is in the background, as players expect of a pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (error) *error = std::string("no game controller support: ") + SDL_GetError();
        return false;
    }
    started_ = true;
    return true;
}

void Gamepads::buttonChanged(int pad, Pad& state, int sdlButton, bool down,
                             std::vector<InputEvent>& out) {
    const auto held = std::find(state.held.begin(), state.held.end(), sdlButton);
    // Equal means the record already agrees with the report: down and held, or up and not held.
    // Past this line, a release is sure to have a valid `held` iterator to erase.
    if (down == (held != state.held.end())) return;  // no change (a repeated report)
    if (down) {
        state.held.push_back(sdlButton);
    } else {
        state.held.erase(held);
    }
    if (actsAsEscape(sdlButton)) {
        // Buttons with neither meaning, such as the shoulder buttons, are still tracked as held
        // but send nothing.
        out.emplace_back(KeyEvent{"escape", down, false});
    } else if (const auto button = padButton(sdlButton)) {
        out.emplace_back(GamepadButtonEvent{pad, *button, down});
    }
}

bool Gamepads::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device `which` is a device index, while the later events carry the
            // instance id. That is why the id is looked up from the opened controller before it is
            // used as the key.
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (!controller) return true;  // unplugged again before it opened
            const int id =
                static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)));
            if (pads_.count(id)) {  // already open: SDL counted the open as a second reference
                SDL_GameControllerClose(controller);
                return true;
            }
            pads_[id].controller = controller;
            const char* name = SDL_GameControllerName(controller);
            out.emplace_back(GamepadConnectionEvent{id, true, name ? name : "game controller"});
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int id = static_cast<int>(e.cdevice.which);
            auto it = pads_.find(id);
            if (it == pads_.end()) return true;
            Pad& pad = it->second;
            // A copy, because buttonChanged() erases from pad.held and would invalidate the loop's
            // iterators.
            const std::vector<int> held = pad.held;
            for (int button : held)
                buttonChanged(id, pad, button, false, out);
            // Releases and the centred stick go out before the disconnection, so a listener sees
            // no input left on when the pad goes away.
            if (pad.stick != glm::vec2(0.0f)) out.emplace_back(GamepadStickEvent{id, {0.0f, 0.0f}});
            SDL_GameControllerClose(pad.controller);
            pads_.erase(it);
            out.emplace_back(GamepadConnectionEvent{id, false, {}});
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int id = static_cast<int>(e.cbutton.which);
            auto it = pads_.find(id);
            if (it != pads_.end())
                buttonChanged(id, it->second, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN,
                              out);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int id = static_cast<int>(e.caxis.which);
            auto it = pads_.find(id);
            if (it == pads_.end()) return true;
            glm::vec2& stick = it->second.stick;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                stick.x = axisValue(e.caxis.value);
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL's y grows downward, so the sign is flipped to make up positive: a raw -32767
                // becomes 1.
                stick.y = -axisValue(e.caxis.value);
            } else {
                return true;
            }
            // Each SDL event carries one axis, but the stored stick supplies the other, so
            // listeners get the whole position.
            out.emplace_back(GamepadStickEvent{id, stick});
            return true;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYHATMOTION:
        case SDL_JOYBALLMOTION:
            return true;  // the raw joystick side of the same devices
        default:
            return false;
    }
}

std::vector<InputEvent> Gamepads::pollEvents() {
    std::vector<InputEvent> events;
    if (!started_) return events;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e, events);
    return events;
}

}  // namespace cr::render
