#pragma once
// Input events in our own plain form, translated from the window system by Display::pollEvents.
// Every position is in drawable pixels (high-DPI aware), origin at the top-left, y down.
#include <cstdint>
#include <string>
#include <variant>

#include <glm/vec2.hpp>

namespace cr::render {

struct QuitEvent {};

// The drawable area changed size; width and height are in pixels.
struct ResizeEvent {
    int width = 0;
    int height = 0;
};

struct KeyEvent {
    std::string key{};  // lower-case key name: "k", "space", "escape", "up", "left shift", ...
    bool down = false;
    bool repeat = false;  // an auto-repeat while held, not a new press
};

struct MouseButtonEvent {
    int button = 0;  // 1 left, 2 middle, 3 right, 4 and 5 extra buttons
    bool down = false;
    glm::vec2 position{0.0f};
};

struct MouseMoveEvent {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
};

enum class FingerPhase { Down, Up, Move };

struct FingerEvent {
    std::int64_t fingerId = 0;  // stable for one touch from down to up
    FingerPhase phase = FingerPhase::Down;
    glm::vec2 position{0.0f};
};

// A game controller's buttons by their place on a standard pad (south is the lowest face button).
// The east button and Back are not among them: they arrive as the Escape key (see gamepads.h).
enum class PadButton { South, West, North, Start, DpadUp, DpadDown, DpadLeft, DpadRight };

struct GamepadButtonEvent {
    int pad = 0;  // stable for one controller while it stays plugged in
    PadButton button = PadButton::South;
    bool down = false;
};

// The left stick's raw position, -1 to 1 on each axis, right and up positive, no dead zone.
struct GamepadStickEvent {
    int pad = 0;
    glm::vec2 position{0.0f};
};

// A controller was plugged in or pulled out while the game runs (or was there at start).
struct GamepadConnectionEvent {
    int pad = 0;
    bool connected = false;
    std::string name{};
};

// What a phone's system does to a running app, and what a desktop window does alike:
//   Away       the app lost focus, was minimised or is about to go to the background
//   Back       it has the focus again, or came back to the foreground
//   LowMemory  the system is short of memory and may end the app unless it lets some go
enum class LifeCycleChange { Away, Back, LowMemory };

struct LifeCycleEvent {
    LifeCycleChange change = LifeCycleChange::Away;
};

using InputEvent =
    std::variant<QuitEvent, ResizeEvent, KeyEvent, MouseButtonEvent, MouseMoveEvent, FingerEvent,
                 GamepadButtonEvent, GamepadStickEvent, GamepadConnectionEvent, LifeCycleEvent>;

}  // namespace cr::render
