#pragma once
// Game controllers through SDL's game controller layer, turned into our own input events.
//
// Every controller SDL knows a mapping for is opened when it is plugged in (or found at start)
// and closed when it is pulled out; each gets a pad number of its own. What comes out:
//   the left stick as GamepadStickEvent (raw, the dead zone is the reader's);
//   south, west, north, Start and the d-pad as GamepadButtonEvent;
//   the east button and Back as the Escape key, so they do whatever Escape does (pause, close
//   an ad, leave a panel) without a second path;
//   plugging in and pulling out as GamepadConnectionEvent; a pad pulled out first lets go of
//   every button it held and centres its stick, so nothing stays pressed.
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/input_events.h"

union SDL_Event;
struct _SDL_GameController;

namespace cr::render {

class Gamepads {
  public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller layer. False with a reason when it is not available; the game
    // then simply has no gamepads.
    bool start(std::string* error = nullptr);
    bool started() const { return started_; }

    // Translates one SDL event into ours. True when it was a game controller event (taken, even
    // when it produced nothing).
    bool translate(const SDL_Event& event, std::vector<InputEvent>& out);
    // Drains SDL's queue and keeps only the controller events: for runs with no window, whose
    // display would otherwise drain the same queue.
    std::vector<InputEvent> pollEvents();

    int connected() const { return static_cast<int>(pads_.size()); }

  private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        glm::vec2 stick{0.0f};
        std::vector<int> held;  // SDL button numbers now down
    };
    void buttonChanged(int pad, Pad& state, int sdlButton, bool down, std::vector<InputEvent>& out);

    bool started_ = false;
    std::map<int, Pad> pads_;  // by SDL joystick instance id, which is our pad number
};

}  // namespace cr::render
