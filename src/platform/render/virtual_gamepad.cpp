/*
 * Attaches a virtual joystick to SDL, opens it and writes button and stick state into it. The
 * constructor starts SDL's joystick subsystem, and each path that gives up after that, like
 * unplug, quits it again to balance the count. After a failure error_ holds the reason and the
 * setters do nothing.
 */
#include "platform/render/virtual_gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace cr::render {
namespace {

// Maps by position on the pad, so South is SDL's A whatever the label on a real pad.
SDL_GameControllerButton sdlButton(VirtualPadButton b) {
    switch (b) {
        case VirtualPadButton::South:
            return SDL_CONTROLLER_BUTTON_A;
        case VirtualPadButton::East:
            return SDL_CONTROLLER_BUTTON_B;
        case VirtualPadButton::West:
            return SDL_CONTROLLER_BUTTON_X;
        case VirtualPadButton::North:
            return SDL_CONTROLLER_BUTTON_Y;
        case VirtualPadButton::Back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case VirtualPadButton::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case VirtualPadButton::DpadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case VirtualPadButton::DpadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case VirtualPadButton::DpadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case VirtualPadButton::DpadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_A;
}

// Scales symmetrically: 1 gives 32767, -1 gives -32767 and 0.5 gives 16384. The clamp keeps larger
// input from overflowing the 16 bits.
Sint16 rawAxis(float v) {
    return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

VirtualGamepad::VirtualGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        error_ = std::string("no joystick support: ") + SDL_GetError();
        return;
    }
    // Described as a game controller with every standard axis and button, so SDL maps it itself.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Clearround virtual pad";
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex_ < 0) {
        error_ = std::string("could not attach a virtual pad: ") + SDL_GetError();
        // unplug returns early without a device index, so the subsystem has to be quit here.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return;
    }
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        error_ = std::string("could not open the virtual pad: ") + SDL_GetError();
        // The error text is taken first, since the SDL calls in unplug could replace it.
        // Afterwards attached() is false.
        unplug();
    }
}

VirtualGamepad::~VirtualGamepad() {
    unplug();
}

void VirtualGamepad::unplug() {
    // Makes a second call do nothing, such as the destructor's after an explicit unplug, so the
    // subsystem is quit only once.
    if (deviceIndex_ < 0) return;
    // Read before the joystick is closed, because the pointer is no longer valid after that.
    // Unlike the device index, the instance id stays the same while other pads come and go.
    const SDL_JoystickID id =
        joystick_ ? SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(joystick_)) : -1;
    if (joystick_) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    joystick_ = nullptr;
    // Detaching takes the device index; find ours again, indices shift as pads come and go.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickIsVirtual(i) && (id < 0 || SDL_JoystickGetDeviceInstanceID(i) == id)) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    deviceIndex_ = -1;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualGamepad::setButton(VirtualPadButton button, bool down) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), sdlButton(button),
                                 down ? 1 : 0);
}

void VirtualGamepad::setLeftStick(glm::vec2 position) {
    if (!joystick_) return;
    auto* j = static_cast<SDL_Joystick*>(joystick_);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, rawAxis(position.x));
    // SDL's vertical axis is positive downwards, so it is negated: a position of y = 1, fully up,
    // is sent as -32767.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, rawAxis(-position.y));
}

}  // namespace cr::render
