#pragma once
// The one controls layer: named input buttons, keyboard keys and named sticks. The keyboard, the
// pointer, input scripts and the autopilot all feed it the same way, and the game reads it only
// through these calls.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace cr {

struct StickAxes {
    float horizontal = 0.0f;  // right positive, -1 .. 1
    float vertical = 0.0f;    // up positive, -1 .. 1
};

class Controls {
  public:
    // ---- Reading (game side) ----
    bool buttonHeld(std::string_view name) const;
    bool buttonWentDown(std::string_view name) const;
    // One trigger per press: key repeat does not count.
    bool keyWentDown(std::string_view key) const;
    bool keyHeld(std::string_view key) const;
    // The axes of the stick registered under `name`. An unregistered name reads 0 on both axes.
    // A stick registered at some point in this scene and unregistered since (hidden with its
    // panel: the briefing, a pause) reads 0 silently; a name no stick of this scene has registered
    // logs one warning per name for the whole run.
    StickAxes stick(std::string_view name) const;
    bool hasStick(std::string_view name) const;

    // ---- Feeding (driver side) ----
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    // Down this frame, up at the start of the next.
    void tapButton(std::string_view name);
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);

    // Sticks: a stick is registered by its on-screen control; its value is whatever the last
    // feeder set. `setStickOverride` (scripts, autopilot) wins over the control's own value until
    // cleared.
    void registerStick(std::string_view name);
    void unregisterStick(std::string_view name);
    void setStick(std::string_view name, StickAxes axes);
    void setStickOverride(std::string_view name, StickAxes axes);
    void clearStickOverride(std::string_view name);
    bool hasStickOverride(std::string_view name) const;

    // Whether the game ever read this button or key, or a control ever registered this stick,
    // since the controls were made. A name fed to the controls that nothing ever uses is a typo.
    bool buttonEverRead(std::string_view name) const { return buttonsRead_.contains(name); }
    bool keyEverRead(std::string_view key) const { return keysRead_.contains(key); }
    bool stickEverRegistered(std::string_view name) const {
        return sticksRegistered_.contains(name);
    }

    // Called by the world at the start of every frame: "went down" edges of the last frame end,
    // taps from the last frame are released.
    void beginFrame();
    // Called by the world when a scene loads, after the old scene's objects are gone: sticks that
    // are not registered now were the old scene's, and count as never registered again.
    void sceneChanged();

    std::function<void(const std::string&)> warn;

  private:
    struct Stick {
        int registrations = 0;
        bool registeredInScene = false;  // registered at some point since the scene loaded
        StickAxes value;
        bool overridden = false;
        StickAxes overrideValue;
    };
    std::set<std::string, std::less<>> held_;
    std::set<std::string, std::less<>> wentDown_;
    std::set<std::string, std::less<>> pendingRelease_;
    std::set<std::string, std::less<>> keysHeld_;
    std::set<std::string, std::less<>> keysWentDown_;
    std::map<std::string, Stick, std::less<>> sticks_;
    mutable std::set<std::string, std::less<>> warned_;
    mutable std::set<std::string, std::less<>> buttonsRead_;
    mutable std::set<std::string, std::less<>> keysRead_;
    std::set<std::string, std::less<>> sticksRegistered_;
};

}  // namespace cr
