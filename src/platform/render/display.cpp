/*
 * Opens an SDL window with an OpenGL ES 3 context, turns SDL's event queue into the game's own
 * input events, and tears both down again. Opening runs in a fixed order: hints, video subsystem,
 * context attributes, window, context, and only then the swap interval and gamepads. Sizes and
 * pointer positions reported by events are in drawable pixels, whatever unit SDL delivers them in.
 * Closing runs the registered hooks first, while GL calls still work, and then releases context,
 * window and video subsystem.
 */
#include "platform/render/display.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "platform/render/driver_modules.h"

namespace cr::render {
namespace {

// Callers may pass null when they do not want the reason.
void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

// Gives keys the lower-case form of SDL's name, so "Left Shift" arrives as "left shift". The
// result is empty for a key without a name, which pollEvents drops.
std::string lowerKeyName(SDL_Keycode key) {
    // A phone's back button does what Escape does on a keyboard.
    if (key == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(key);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes of a non-ASCII key name would be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Requests a GL ES 3.0 context; `depthBits` is lowered on a retry for drivers without 24 bits.
void requestContext(int depthBits) {
    // SDL reads these attributes when the window and context are created, so they must be set
    // before SDL_CreateWindow; changing them later does nothing for an existing window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
}

}  // namespace

// An 800 wide window with a 1600 wide drawable gives 2 on that axis. The check for zero avoids a
// division by zero, and the axes are independent because their ratios may differ.
glm::vec2 pointerScale(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    return {windowSize.x > 0 ? float(drawableSize.x) / float(windowSize.x) : 1.0f,
            windowSize.y > 0 ? float(drawableSize.y) / float(windowSize.y) : 1.0f};
}

std::unique_ptr<Display> Display::open(const DisplayOptions& options, std::string* error) {
    if (options.width <= 0 || options.height <= 0) {
        setError(error, "window size must be positive, got " + std::to_string(options.width) + "x" +
                            std::to_string(options.height));
        return nullptr;
    }
    if (options.headless) {
        // Override priority makes the offscreen driver win even over one named in the environment.
        // The other branch takes that override back, so a normal window can be opened after a
        // headless one in the same process. Both must happen before the video subsystem starts, as
        // that is when SDL picks its driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // One physical press must arrive once: no mouse events made up from touches and no touches
    // made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        setError(error, std::string("no display available: ") + SDL_GetError());
        return nullptr;
    }

    std::unique_ptr<Display> display(new Display());
    display->headless_ = options.headless;

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;

    constexpr int kWithDepth[] = {24, 16}, kWithoutDepth[] = {0};
    // With a depth buffer this tries 24 bits, then 16; without one there is a single try with 0. A
    // failed window ends the loop at once, since only a refused context is worth another depth.
    for (int depthBits : options.depthBuffer ? std::span<const int>(kWithDepth)
                                             : std::span<const int>(kWithoutDepth)) {
        requestContext(depthBits);
        display->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
        if (!display->window_) break;
        display->context_ = SDL_GL_CreateContext(display->window_);
        if (display->context_) break;
        // The depth size belongs to the window's pixel format, so the next try needs a new window,
        // not just a new context. Clearing the pointer keeps the destroyed window from being taken
        // for a live one after the last try.
        SDL_DestroyWindow(display->window_);
        display->window_ = nullptr;
    }
    if (!display->window_ || !display->context_) {
        setError(error, std::string("could not open an OpenGL ES 3 window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    display->fullscreen_ = options.fullscreen;
    // This pins only modules already loaded, so it has to come after the context, whose creation
    // brings in the driver.
    keepDriverModulesForLeakReports();
    SDL_GL_MakeCurrent(display->window_, display->context_);
    // Adaptive vsync first, then plain vsync; a driver that has neither just runs free.
    if (options.vsync) {
        // SDL returns 0 on success, and plain vsync is requested only if adaptive was refused. If
        // both fail, vsync_ is false and callers know that present will not pace them.
        display->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Without controller support the game still runs, on keyboard, mouse and touch.
    if (options.gamepads) display->gamepads_.start();
    return display;
}

Display::~Display() {
    // Another context may be current by now, and the hooks delete GL objects that belong to this
    // one.
    if (context_) SDL_GL_MakeCurrent(window_, context_);
    // A hook may remove itself (or others) while it runs: take the list first.
    auto hooks = std::move(closeHooks_);
    // A moved-from vector has no promised contents, so it is emptied explicitly. A hook that calls
    // removeCloseHook then searches an empty list and leaves the loop below undisturbed; a removal
    // made at this point no longer stops a hook from running.
    closeHooks_.clear();
    for (auto& [id, hook] : hooks) {
        if (hook) hook();
    }
    // The context goes before the window it was created for, and the video subsystem that serves
    // both goes last.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Display::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Display::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

int Display::refreshRate() const {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window_);
    // `mode` is uninitialised until SDL fills it, so a failed lookup has to return before it is
    // read.
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Display::setFullscreen(bool on, std::string* error) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        setError(error, std::string("fullscreen switch refused: ") + SDL_GetError());
        return false;
    }
    // Updated only after SDL accepts the switch, so after a refusal isFullscreen still reports the
    // mode the window is in.
    fullscreen_ = on;
    return true;
}

bool Display::isFullscreen() const {
    return fullscreen_;
}

void Display::present() {
    SDL_GL_SwapWindow(window_);
}

void Display::finishDrawing() {
    // glFinish waits for whichever context is current, so this display's own must be selected
    // first.
    SDL_GL_MakeCurrent(window_, context_);
    glFinish();
}

void Display::makeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

// Empties SDL's queue into a list in arrival order. One SDL event may give no entry, one, or two,
// as termination does.
std::vector<InputEvent> Display::pollEvents() {
    std::vector<InputEvent> events;
    // Mouse positions come in window units; scale them to drawable pixels.
    glm::ivec2 drawable = drawableSize();
    glm::vec2 scale = pointerScale(windowSize(), drawable);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Gamepads see each event first, and one they claim is not looked at again by the switch.
        if (gamepads_.translate(e, events)) continue;
        switch (e.type) {
            case SDL_QUIT:
                events.emplace_back(QuitEvent{});
                break;
            case SDL_WINDOWEVENT:
                // The sizes are queried afresh instead of taken from the event, whose numbers are
                // in window units while ResizeEvent carries drawable pixels.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Pointer events after this one in the same batch are in the new size.
                    drawable = drawableSize();
                    scale = pointerScale(windowSize(), drawable);
                    events.emplace_back(ResizeEvent{drawable.x, drawable.y});
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                           e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // Losing focus and being minimised can both happen for one user action, so
                    // receivers may get Away twice in a row, and likewise Back.
                    events.emplace_back(LifeCycleEvent{LifeCycleChange::Away});
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    events.emplace_back(LifeCycleEvent{LifeCycleChange::Back});
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                events.emplace_back(LifeCycleEvent{LifeCycleChange::Away});
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                events.emplace_back(LifeCycleEvent{LifeCycleChange::Back});
                break;
            case SDL_APP_LOWMEMORY:
                events.emplace_back(LifeCycleEvent{LifeCycleChange::LowMemory});
                break;
            case SDL_APP_TERMINATING:
                // The system ends the app: what a move to the background saves, then quit.
                events.emplace_back(LifeCycleEvent{LifeCycleChange::Away});
                events.emplace_back(QuitEvent{});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                std::string name = lowerKeyName(e.key.keysym.sym);
                if (name.empty()) break;  // a key SDL has no name for
                // Held keys come through as further presses with the repeat flag set; they are
                // passed on, and the receiver decides whether they count.
                events.emplace_back(
                    KeyEvent{std::move(name), e.type == SDL_KEYDOWN, e.key.repeat != 0});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL synthesises from touches carry this id. Dropping them
                // keeps a tap from arriving both as a finger and as a click.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                events.emplace_back(
                    MouseButtonEvent{e.button.button, e.type == SDL_MOUSEBUTTONDOWN,
                                     glm::vec2(float(e.button.x), float(e.button.y)) * scale});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // The movement is scaled like the position: at a scale of 2, a move of 3 window
                // units becomes 6 pixels.
                events.emplace_back(
                    MouseMoveEvent{glm::vec2(float(e.motion.x), float(e.motion.y)) * scale,
                                   glm::vec2(float(e.motion.xrel), float(e.motion.yrel)) * scale});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger positions are normalised to the window (0..1).
                FingerPhase phase = e.type == SDL_FINGERDOWN ? FingerPhase::Down
                                    : e.type == SDL_FINGERUP ? FingerPhase::Up
                                                             : FingerPhase::Move;
                // These are multiplied by the drawable size and not by `scale`, as they are
                // fractions: 0.5 across a 1600 pixel drawable is 800.
                events.emplace_back(FingerEvent{
                    static_cast<std::int64_t>(e.tfinger.fingerId), phase,
                    glm::vec2(e.tfinger.x * float(drawable.x), e.tfinger.y * float(drawable.y))});
                break;
            }
            default:
                break;
        }
    }
    return events;
}

// `rgba` must hold width * height * 4 bytes with no padding between rows, because the row pitch is
// taken to be width * 4.
bool Display::setIcon(const unsigned char* rgba, int width, int height, std::string* error) {
    if (!rgba || width <= 0 || height <= 0) {
        setError(error, "no icon pixels");
        return false;
    }
    // SDL only reads the pixels while setting the icon, so a surface over ours is enough.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        setError(error, std::string("could not make the icon: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, surface);
    // Frees only the surface; the pixels it was laid over remain the caller's.
    SDL_FreeSurface(surface);
    return true;
}

bool Display::openUrl(const std::string& url, std::string* error) {
    if (url.empty()) {
        setError(error, "no address given");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        setError(error, std::string("could not open ") + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

// Ids count up from 1 and are not reused, so an old id cannot remove a newer hook. Hooks run in
// the order they were added.
int Display::addCloseHook(std::function<void()> hook) {
    const int id = nextHookId_++;
    closeHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Display::removeCloseHook(int id) {
    // An id that is unknown or already removed matches nothing, so removing twice is harmless.
    std::erase_if(closeHooks_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace cr::render
