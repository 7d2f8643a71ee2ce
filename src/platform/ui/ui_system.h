#pragma once
// The user interface: screen-space widgets drawn over the 3D view, pointer and touch input on
// them, the keyboard's share of play controls, and the script's `click` command.
//
// Layout and drawing follow the object tree: UI roots in creation order, each tree depth first,
// so later siblings draw on top; only objects active in the hierarchy are shown. Hit testing goes
// the other way (topmost first): a press goes to the topmost widget under it that catches the
// pointer, and from there to the nearest button or stick on that object or its ancestors. A
// button clicks when the same pointer is released over it while it is still interactable and
// shown. Each pointer (the mouse, every finger) is tracked on its own, so one finger can hold the
// stick while another presses a button.
//
// Keyboard: W/A/S/D and the arrows drive the on-screen sticks (see on_screen_stick.h); Space holds
// the input button "Jump"; Escape clicks the button marked `escapeKey` (the pause button).
//
// Touch as on a phone: a finger that slides off a button cancels its press (lifting it later
// clicks nothing), and a second finger that lands on a stick already held is ignored.
//
// Gamepads (see render/gamepads.h): the left stick drives the "CharacterMove" stick, with a dead
// zone, while no stick key is held; the south button holds "Jump"; Start clicks the `escapeKey`
// button (pause); the east button and Back arrive as Escape. The d-pad moves a visible focus
// between the interactable buttons on the screen that nothing covers (a panel over the menu
// takes the focus with it) and the south button then clicks the focused button instead of
// jumping. A pointer press or a scene load clears the focus.
//
// With a RenderSystem the screen is its drawable; without one (--no-render) layout runs against a
// virtual 1280 x 720 screen and nothing is drawn. Canvases (and everything laid out against the
// whole screen) get the layout area: the screen less the safe-area insets, less a strip that
// must stay clear along the area's top or bottom edge (the ad banner's). Reference pixels scale
// to that area.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/core/safe_area.h"
#include "platform/core/world_system.h"
#include "platform/render/input_events.h"
#include "platform/ui/keyboard_stick.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_layout.h"

namespace cr {

class Component;
class Entity;
class OnScreenStick;
class PushButton;
class RenderSystem;
class World;

class UiSystem : public WorldSystem {
  public:
    UiSystem(World& world, RenderSystem* renderSystem);

    // ---- Input ----
    // Mouse (left button), fingers and keys, as the display translated them.
    void handleEvent(const render::InputEvent& event);
    // Clicks the button on the object named `objectName` (or at that path, "Menu/Play") by a press
    // and release at its centre, through the same path as a real pointer. False with the reason
    // when there is no such button, it is hidden, not interactable or covered.
    bool click(const std::string& objectName, std::string& whyNot);
    // The same for a given button.
    bool click(PushButton& button, std::string& whyNot);

    // How far the on-screen stick, the stick keys and a pad's stick push the controls' sticks (see
    // scaledStick; 1 gives them as read). An input script's or the autopilot's override is never
    // scaled: it is what it says.
    void setStickSensitivity(float sensitivity) { stickSensitivity_ = sensitivity; }
    float stickSensitivity() const { return stickSensitivity_; }

    // The button the d-pad focus is on (empty when none is focused).
    const Ref<PushButton>& focusedButton() const { return focus_; }

    // ---- The screen ----
    // The drawable size with rendering; the virtual screen without.
    glm::vec2 screenSize() const;
    // The screen to lay out against when nothing is rendered (default 1280 x 720).
    void setVirtualScreen(glm::vec2 size) { virtualScreen_ = size; }
    // What cut-outs take from each edge of the screen.
    void setSafeArea(const SafeArea& safe) { safeArea_ = safe; }
    const SafeArea& safeArea() const { return safeArea_; }
    // A screen rectangle the controls must leave clear (the ad banner), asked for every layout;
    // none when it returns nothing. A strip across the whole width at the top or bottom of the
    // safe area is taken off the layout area; anything else only shows in layoutProblems.
    using KeepClear = std::function<std::optional<UiRect>(glm::vec2 screen)>;
    void setKeepClear(KeepClear keepClear) { keepClear_ = std::move(keepClear); }
    std::optional<UiRect> keptClear() const;
    // The rectangle canvases get: see the top of this file.
    UiRect layoutArea() const;

    // ---- What is on the screen (also for tests and tools) ----
    // Everything that would be drawn now, in drawing order.
    UiDrawList drawList() const;
    // The screen rectangle of a shown UI object; nothing for a hidden or non-UI object.
    std::optional<UiRect> rectOf(const Entity& entity) const;
    // The topmost object under `point` that catches the pointer, or nullptr.
    Entity* hitTest(glm::vec2 point) const;
    // The buttons and sticks a finger can reach now (shown, and not covered at their centre).
    struct Control {
        Entity* entity = nullptr;  // valid for this frame only
        UiRect rect;
    };
    std::vector<Control> reachableControls() const;
    // What is wrong with the layout of the reachable controls, one line each: two that overlap,
    // one that leaves the safe area or overlaps the strip kept clear. Empty when all is well.
    std::vector<std::string> layoutProblems() const;

    // ---- Keys the system sends ----
    // Clicks the shown button marked `escapeKey` (the pause button), as the Escape key does.
    // False when none took the click (no such button is shown now).
    bool clickEscapeButton();

    // ---- Widgets join while they are enabled and shown ----
    void join(Component& widget);
    void leave(Component& widget);

    // ---- Frame ----
    void phaseEnded(World& world, FramePhase phase) override;
    void render(World& world) override;
    void sceneLoaded(World& world) override;

  private:
    struct Node;
    struct Press {
        std::int64_t pointer = 0;
        Ref<PushButton> button;
        Ref<OnScreenStick> stick;
    };
    static constexpr std::int64_t kMousePointer = -1;
    static constexpr std::int64_t kScriptPointer = std::numeric_limits<std::int64_t>::min();

    std::vector<Node> layout() const;
    int hitIndex(const std::vector<Node>& nodes, glm::vec2 point) const;
    int handlerIndex(const std::vector<Node>& nodes, int hit) const;
    // A press at the centre of nodes[index] reaches it (nothing lies over it there).
    bool uncovered(const std::vector<Node>& nodes, std::size_t index) const;
    void pointerDown(std::int64_t pointer, glm::vec2 position);
    void pointerMove(std::int64_t pointer, glm::vec2 position);
    // True when the release clicked a button.
    bool pointerUp(std::int64_t pointer, glm::vec2 position);
    void keyEvent(const render::KeyEvent& key);
    void padButton(const render::GamepadButtonEvent& event);
    void padConnection(const render::GamepadConnectionEvent& event);
    void moveFocus(glm::vec2 direction);
    bool clickFocused();
    // The jump button is held while the Space key or any pad's south button holds it.
    void updateJumpButton();
    // The strongest pad stick after its dead zone; zero when none is pushed.
    StickAxes padStick() const;
    void releasePress(const Press& press);
    void feedSticks();
    Entity* findButtonObject(const std::string& name) const;
    glm::vec2 shownKnob(const OnScreenStick& stick) const;

    World& world_;
    RenderSystem* renderSystem_;
    glm::vec2 virtualScreen_ = kReferenceScreen;
    SafeArea safeArea_;
    KeepClear keepClear_;
    std::vector<Ref<Component>> widgets_;
    std::vector<Press> presses_;
    KeyboardStick keyboard_;
    float stickSensitivity_ = 1.0f;
    bool jumpHeld_ = false;
    bool jumpPressed_ = false;            // what the controls were last told
    std::map<int, glm::vec2> padSticks_;  // raw left sticks by pad
    std::set<int> padsHoldingJump_;
    Ref<PushButton> focus_;
};

// Adds the UiSystem to `world`; `renderSystem` is null when nothing is rendered.
UiSystem& installUi(World& world, RenderSystem* renderSystem);

}  // namespace cr
