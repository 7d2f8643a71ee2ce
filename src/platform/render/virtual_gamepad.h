#pragma once
// A game controller that exists only in software, attached through SDL's virtual joystick, so
// tests and tools can plug in a pad, press its buttons, push its stick and pull it out again. It
// reaches the game exactly like a real one: through SDL's game controller layer and Gamepads.
#include <string>

#include <glm/vec2.hpp>

namespace cr::render {

enum class VirtualPadButton {
    South,
    East,
    West,
    North,
    Back,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

class VirtualGamepad {
  public:
    // Plugs the pad in. Check attached(); error() says why it is not.
    VirtualGamepad();
    // Pulls it out.
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    bool attached() const { return deviceIndex_ >= 0; }
    const std::string& error() const { return error_; }
    void unplug();

    void setButton(VirtualPadButton button, bool down);
    // -1 to 1 on each axis, right and up positive.
    void setLeftStick(glm::vec2 position);

  private:
    int deviceIndex_ = -1;
    void* joystick_ = nullptr;  // SDL_Joystick, opened so its state can be set
    std::string error_;
};

}  // namespace cr::render
