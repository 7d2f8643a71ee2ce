#pragma once
// Engine subsystems (physics, rendering, user interface, audio, ads) hook into the frame through
// this interface. The world calls them at fixed points of the frame; see docs/architecture.md.

#include <cstddef>

namespace cr {

class World;

// The phases of one frame, in order.
enum class FramePhase {
    Input,       // clock advanced, input edges cleared, events and scripts applied
    Begin,       // onBegin of components that are due
    Fixed,       // one fixed physics step (may run several times a frame, or not at all)
    Frame,       // onFrame of every live component
    Routines,    // routines whose waits are over
    Late,        // onLateFrame of every live component
    Render,      // drawing and presenting
    EndOfFrame,  // routines waiting for the end of the frame
    Flush,       // deferred destroys
    SceneLoad,   // a requested scene load
};

class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    // Right after the clock and the input edges were updated for this frame.
    virtual void frameStarted(World&) {}
    // After every phase (after each fixed step for FramePhase::Fixed).
    virtual void phaseEnded(World&, FramePhase) {}
    // Inside the Render phase.
    virtual void render(World&) {}
    // After a scene has been loaded and its objects created and enabled.
    virtual void sceneLoaded(World&) {}
    // Memory is short: let go of whatever can be made again when it is next needed. Returns how
    // many things were let go.
    virtual std::size_t releaseCaches(World&) { return 0; }
};

}  // namespace cr
