#pragma once
// The game's window (or an offscreen surface) with its OpenGL ES 3 context, and the event pump.
//
// Opening never crashes when there is no display: it returns nullptr and says why. Headless mode
// uses SDL's offscreen video driver (EGL, no X server), which is what tests, benchmarks and
// screenshot runs use. Nothing here touches SDL or GL before open() is called.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/gamepads.h"
#include "platform/render/input_events.h"

struct SDL_Window;

namespace cr::render {

struct DisplayOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Clearround";
    bool headless = false;  // offscreen driver: a real GL context with no window on screen
    bool resizable = true;
    bool highDpi = true;  // ask for a full-resolution drawable on high-DPI screens
    bool vsync = true;
    bool fullscreen = false;
    bool gamepads = true;  // open game controllers and report their input with the window's
    // false: the screen has colour only, for a renderer that draws its 3D scene into a target of
    // its own and onto the screen only stretched (a software rasteriser takes its fast path for
    // that onto a screen without a depth buffer).
    bool depthBuffer = true;
};

// Pointer positions arrive in window units; the renderer works in drawable pixels, which differ
// on high-DPI screens. The factor from one to the other on each axis (1 for an empty window).
glm::vec2 pointerScale(glm::ivec2 windowSize, glm::ivec2 drawableSize);

class Display {
  public:
    // Opens the window and makes its GL context current. On failure returns nullptr and, if
    // `error` is given, a readable reason (no video device, no GL ES 3 context, ...).
    static std::unique_ptr<Display> open(const DisplayOptions& options, std::string* error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Size of the GL drawable in pixels; this is what the renderer's viewport uses.
    glm::ivec2 drawableSize() const;
    // Size of the window in screen units (smaller than the drawable on high-DPI screens).
    glm::ivec2 windowSize() const;
    bool headless() const { return headless_; }
    // True when presenting waits for the screen's refresh (the driver took a swap interval).
    bool vsync() const { return vsync_; }
    // The refresh rate of the screen the window is on, in Hz; 0 when the system does not say.
    int refreshRate() const;

    // Switches between windowed and desktop fullscreen. Returns false (with a reason) if the
    // window system refused.
    bool setFullscreen(bool on, std::string* error = nullptr);
    bool isFullscreen() const;

    // Shows the finished frame.
    void present();
    // Waits until everything drawn so far is on its surface (the driver may draw after present).
    void finishDrawing();
    // Makes this display's GL context current again (after using another one).
    void makeCurrent();

    // Drains the window system's queue and returns the events we care about, in order.
    std::vector<InputEvent> pollEvents();

    // Sets the window's icon from RGBA pixels (rows top to bottom). False with a reason.
    bool setIcon(const unsigned char* rgba, int width, int height, std::string* error = nullptr);

    // Opens a web page in the user's browser. Returns false with a reason if that failed.
    bool openUrl(const std::string& url, std::string* error = nullptr);

    // Runs `hook` when the display closes, while its GL context is still current, so whatever
    // holds GL resources of this display (a renderer owned by something that outlives the
    // display) can let them go in time. Returns an id for removeCloseHook.
    int addCloseHook(std::function<void()> hook);
    void removeCloseHook(int id);

  private:
    Display() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool headless_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    Gamepads gamepads_;
    std::vector<std::pair<int, std::function<void()>>> closeHooks_;
    int nextHookId_ = 1;
};

}  // namespace cr::render
