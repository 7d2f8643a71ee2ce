/*
 * Turns the live widgets into a flat list of laid-out nodes and uses that list to decide what to
 * draw, what lies under a point and which controls can be reached. The list is rebuilt by each
 * call that needs it, so no stale positions or pointers are carried between calls. Mouse, finger
 * and script clicks share one table of presses: a press is recorded on the way down, and a click
 * runs only when the same pointer comes up over the same button. Escape, Start and the focused
 * button reach that path through click(). After the Input phase, the stick values from touch, keys
 * and pads are reduced to one value per stick and handed to the world's controls.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/message_text.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/on_screen_stick.h"
#include "platform/ui/pad_focus.h"
#include "platform/ui/panel.h"
#include "platform/ui/picture.h"
#include "platform/ui/push_button.h"
#include "platform/ui/screen_rect.h"
#include "platform/ui/ui_render_glue.h"

namespace cr {

// One shown UI object, laid out for the current screen. Pointers are valid for one call only.
struct UiSystem::Node {
    Entity* entity = nullptr;
    int parent = -1;  // the nearest ancestor node, -1 for none
    UiRect rect;
    // Multiplies reference sizes (font size, corner radius, focus frame) into screen pixels.
    float scale = 1.0f;
    // The widget pointers are filled through liveComponent, so null means either absent or not
    // live, and readers need no second check.
    Panel* panel = nullptr;
    Picture* picture = nullptr;
    Label* label = nullptr;
    PushButton* button = nullptr;
    OnScreenStick* stick = nullptr;
    // What hitIndex tests; an object that has only a label lets the pointer through to whatever
    // lies below.
    bool catchesPointer = false;
};

namespace {

constexpr const char* kJumpButton = "Jump";
// Compared with a stick's registeredName(): only a stick registered under this name takes the
// pads' value.
constexpr const char* kPadStick = "CharacterMove";
// A worn pad's stick rests a little off centre; below this fraction of its travel it reads 0.
constexpr float kPadDeadZone = 0.2f;
constexpr glm::vec4 kFocusColour{1.0f, 0.82f, 0.2f, 1.0f};
constexpr float kFocusFrame = 4.0f;  // reference pixels

// Folds "not there" and "there but not live" into one null, so callers test a single pointer.
template <class T>
T* liveComponent(const Entity& e) {
    T* c = e.component<T>();
    return c && c->isLive() ? c : nullptr;
}

std::string quoted(const std::string& s) {
    return quotedForMessage(s);
}

}  // namespace

UiSystem::UiSystem(World& world, RenderSystem* renderSystem)
    : world_(world), renderSystem_(renderSystem) {}

glm::vec2 UiSystem::screenSize() const {
    if (renderSystem_) {
        const glm::vec2 size = uiDrawableSize(*renderSystem_);
        // A drawable without width or height is not used for layout; the virtual screen stands in
        // for it.
        if (size.x > 0.0f && size.y > 0.0f) return size;
    }
    return virtualScreen_;
}

// ---- Layout ----

std::optional<UiRect> UiSystem::keptClear() const {
    if (!keepClear_) return std::nullopt;
    const std::optional<UiRect> strip = keepClear_(screenSize());
    // The negated comparison also turns away a NaN size, which a test for <= 0 would let through.
    if (!strip || !(strip->size().x > 0.0f && strip->size().y > 0.0f)) return std::nullopt;
    return strip;
}

// A pixel's rounding between rectangles laid out by different code (the banner's and ours).
constexpr float kLayoutSlack = 0.5f;

// With an area of (0,0)-(1280,720), a strip (0,0)-(1280,90) leaves (0,90)-(1280,720). A strip
// (0,0)-(320,90) does not span the width, so the area stays as it was and controls may end up
// beneath it.
UiRect UiSystem::layoutArea() const {
    const glm::vec2 screen = screenSize();
    UiRect area{safeArea_.min(screen), safeArea_.max(screen)};
    const std::optional<UiRect> strip = keptClear();
    if (!strip) return area;
    const bool fullWidth =
        strip->min.x <= area.min.x + kLayoutSlack && strip->max.x >= area.max.x - kLayoutSlack;
    if (!fullWidth) return area;
    // The clamps keep the area from turning inside out: a strip taller than the area leaves a
    // height of zero, not a negative one. The top is tested first, so a strip that touches both
    // edges counts as a top strip. A strip that touches neither changes nothing.
    if (strip->min.y <= area.min.y + kLayoutSlack)
        area.min.y = std::min(strip->max.y, area.max.y);
    else if (strip->max.y >= area.max.y - kLayoutSlack)
        area.max.y = std::max(strip->min.y, area.min.y);
    return area;
}

// Climbs from each joined widget to its root, then visits whole trees from there. Callers rely on
// the order of the result: a parent comes before its children, and a higher index is drawn later
// and so lies on top.
std::vector<UiSystem::Node> UiSystem::layout() const {
    std::vector<Node> nodes;
    // The roots of every tree that holds a live widget, in creation order.
    std::vector<Entity*> roots;
    for (const Ref<Component>& ref : widgets_) {
        const Component* c = ref.get();
        if (!c || !c->isLive()) continue;
        Entity* root = &c->entity();
        while (root->parent())
            root = root->parent();
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    if (roots.empty()) return nodes;
    // widgets_ is in joining order, which shifts when a widget leaves and joins again. Several
    // roots are therefore put back in the order of world_.entities(), or trees would swap depth
    // after being hidden and shown. A single root needs no such pass.
    if (roots.size() > 1) {
        std::vector<Entity*> ordered;
        for (Entity* e : world_.entities()) {
            if (std::find(roots.begin(), roots.end(), e) != roots.end()) ordered.push_back(e);
        }
        roots = std::move(ordered);
    }

    const UiRect whole = layoutArea();
    const glm::vec2 screen = whole.size();
    struct Visitor {
        std::vector<Node>& nodes;
        glm::vec2 screen;
        UiRect whole;
        // The scale mode is passed down by value, so a nested canvas changes it for its own
        // subtree and not for its siblings.
        void visit(Entity& e, int parentNode, const UiRect& parentRect, UiScaleMode mode) {
            // Returning here drops the whole subtree, not just this object.
            if (!e.activeInHierarchy() || e.isDestroyPending()) return;
            const Canvas* canvas = liveComponent<Canvas>(e);
            if (canvas) mode = canvas->scaleMode;
            // Taken without the live check used for the widgets: a ScreenRect that is not live
            // still places its object and the children.
            const ScreenRect* placed = e.component<ScreenRect>();
            Node n;
            n.entity = &e;
            n.parent = parentNode;
            n.scale = uiScale(screen, mode);
            // A canvas wins over a ScreenRect on the same object and takes the whole area. An
            // object with neither also gets the whole area, having nothing to place it by.
            n.rect = canvas   ? whole
                     : placed ? placeRect(parentRect, placed->placement(), n.scale)
                              : whole;
            n.panel = liveComponent<Panel>(e);
            n.picture = liveComponent<Picture>(e);
            n.label = liveComponent<Label>(e);
            n.button = liveComponent<PushButton>(e);
            n.stick = liveComponent<OnScreenStick>(e);
            // Without a ScreenRect, a panel, picture, button or stick catches the pointer by
            // default; with one, blocksPointer decides.
            n.catchesPointer =
                (n.panel || n.picture || n.button || n.stick) && (!placed || placed->blocksPointer);
            // An object with no UI part gets no node, and its children are linked to the nearest
            // ancestor that has one. This keeps the parent chain that handlerIndex climbs unbroken
            // across plain grouping objects.
            int self = parentNode;
            if (canvas || placed || n.panel || n.picture || n.label || n.button || n.stick) {
                nodes.push_back(n);
                self = static_cast<int>(nodes.size()) - 1;
            }
            // Children are relative to this rectangle only when this object has one of its own.
            const UiRect childParent = placed && !canvas ? n.rect : whole;
            // A rectangle reaches one level down only: below an object without a ScreenRect,
            // children are placed against the whole area again, even if a grandparent has a
            // rectangle.
            for (std::size_t i = 0; i < e.childCount(); ++i)
                visit(*e.child(i), self, childParent, mode);
        }
    };
    Visitor visitor{nodes, screen, whole};
    // Fit applies until a live canvas on the way down sets its own mode.
    for (Entity* root : roots)
        visitor.visit(*root, -1, whole, UiScaleMode::Fit);
    return nodes;
}

// Searches backwards because later nodes are drawn on top. Gives -1 when nothing under the point
// catches the pointer.
int UiSystem::hitIndex(const std::vector<Node>& nodes, glm::vec2 point) const {
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        const Node& n = nodes[static_cast<std::size_t>(i)];
        if (n.catchesPointer && n.rect.contains(point)) return i;
    }
    return -1;
}

// Starts at the hit node itself and climbs. If a picture at index 2 is the child of a button at
// index 1, a hit on 2 gives 1. A hit of -1 skips the loop, so hitIndex's result can be passed
// straight in. A panel with no button or stick above it gives -1, which is how it shields what
// lies behind it.
int UiSystem::handlerIndex(const std::vector<Node>& nodes, int hit) const {
    for (int i = hit; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent) {
        const Node& n = nodes[static_cast<std::size_t>(i)];
        if (n.button || n.stick) return i;
    }
    return -1;
}

// Runs a full layout for one answer; code that already holds the nodes does better to search
// those.
std::optional<UiRect> UiSystem::rectOf(const Entity& entity) const {
    for (const Node& n : layout()) {
        if (n.entity == &entity) return n.rect;
    }
    return std::nullopt;
}

// Gives the object that was hit, which may be a picture on a button; handlerIndex is what finds
// the control that would take the press.
Entity* UiSystem::hitTest(glm::vec2 point) const {
    const std::vector<Node> nodes = layout();
    const int hit = hitIndex(nodes, point);
    return hit < 0 ? nullptr : nodes[static_cast<std::size_t>(hit)].entity;
}

// Compares the handler and not the hit, so a button's own picture or child panel over its centre
// does not count as cover. Only the centre is tested: a control half covered elsewhere still
// passes.
bool UiSystem::uncovered(const std::vector<Node>& nodes, std::size_t index) const {
    return handlerIndex(nodes, hitIndex(nodes, nodes[index].rect.centre())) ==
           static_cast<int>(index);
}

std::vector<UiSystem::Control> UiSystem::reachableControls() const {
    std::vector<Control> controls;
    const std::vector<Node> nodes = layout();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (!n.button && !n.stick) continue;
        // A button that is not interactable is skipped, but it still covers what lies behind it,
        // since uncovered() works on the full node list.
        if (n.button && !n.button->interactable()) continue;
        if (uncovered(nodes, i)) controls.push_back({n.entity, n.rect});
    }
    return controls;
}

std::vector<std::string> UiSystem::layoutProblems() const {
    const auto overlap = [](const UiRect& a, const UiRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    const auto describe = [](const UiRect& r) {
        const auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
        return "(" + n(r.min.x) + "," + n(r.min.y) + ")-(" + n(r.max.x) + "," + n(r.max.y) + ")";
    };
    // Shrinking one of two rectangles by this on each side lets neighbours touch. Spans 0 to 100
    // and 99.8 to 200 are tested as 0 to 100 against 100.3 to 199.5, and no overlap is reported.
    constexpr float kSlack = kLayoutSlack;  // rounding, not a real overlap
    const glm::vec2 screen = screenSize();
    const UiRect safe{safeArea_.min(screen) - kSlack, safeArea_.max(screen) + kSlack};
    const std::optional<UiRect> strip = keptClear();
    std::vector<std::string> problems;
    const std::vector<Control> controls = reachableControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        const std::string name = quoted(c.entity->path()) + " " + describe(c.rect);
        if (c.rect.min.x < safe.min.x || c.rect.min.y < safe.min.y || c.rect.max.x > safe.max.x ||
            c.rect.max.y > safe.max.y)
            problems.push_back(name + " leaves the safe area " + describe(safe));
        if (strip && overlap(c.rect, {strip->min + kSlack, strip->max - kSlack}))
            problems.push_back(name + " is under the strip kept clear " + describe(*strip));
        // Starting at i + 1 reports each pair once and never compares a control with itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const UiRect shrunk{controls[j].rect.min + kSlack, controls[j].rect.max - kSlack};
            if (overlap(c.rect, shrunk))
                problems.push_back(name + " overlaps " + quoted(controls[j].entity->path()) + " " +
                                   describe(controls[j].rect));
        }
    }
    return problems;
}

// ---- Drawing ----

glm::vec2 UiSystem::shownKnob(const OnScreenStick& stick) const {
    // The order of sources is that of feedSticks: held keys, then a pushed pad, then the stick's
    // own knob. The two must change together, or the knob would show something other than what
    // steers.
    if (stick.keyboard && keyboard_.active()) {
        const StickAxes k = keyboard_.axes();
        return {k.horizontal, k.vertical};
    }
    if (stick.registeredName() == kPadStick) {
        const StickAxes pad = padStick();
        // padStick gives exact zeros when no pad is past its dead zone, so comparing with 0 is
        // enough to tell rest from a push.
        if (pad.horizontal != 0.0f || pad.vertical != 0.0f) return {pad.horizontal, pad.vertical};
    }
    return stick.knob();
}

// A panel spread over its whole canvas is a backdrop (the dimming behind a menu or a result):
// it is drawn over the whole screen, so the strip kept for the banner and the cut-outs dim with
// the rest. Its place in the layout and for the pointer stays the canvas's.
static bool isBackdrop(const UiRect& rect, const UiRect& canvas) {
    const glm::vec2 slack(kLayoutSlack);
    return glm::all(glm::lessThanEqual(glm::abs(rect.min - canvas.min), slack)) &&
           glm::all(glm::lessThanEqual(glm::abs(rect.max - canvas.max), slack));
}

// Each node adds its commands in a fixed order: panel, picture, bare button, stick, text, focus
// frame. Within one object, text therefore lies over the background, and a child's commands come
// after its parent's.
UiDrawList UiSystem::drawList() const {
    UiDrawList list;
    const UiRect canvas = layoutArea();
    const UiRect wholeScreen{glm::vec2(0.0f), screenSize()};
    for (const Node& n : layout()) {
        const Ref<Entity> object(n.entity);
        // Stays Normal for objects without a button, so plain panels and pictures can go through
        // the same colour step. For buttons, Disabled is tested before Pressed and wins.
        ButtonLook look = ButtonLook::Normal;
        if (n.button) {
            look = !n.button->interactable() ? ButtonLook::Disabled
                   : n.button->pressed()     ? ButtonLook::Pressed
                                             : ButtonLook::Normal;
        }
        const auto rect = [&](glm::vec4 colour, std::string sprite, float radius) {
            UiDrawCommand c;
            c.object = object;
            c.rect = n.rect;
            c.colour = colour;
            c.sprite = std::move(sprite);
            c.cornerRadius = radius;
            list.push_back(std::move(c));
        };
        if (n.panel) {
            // A panel that shares its object with a button is never treated as a backdrop, so its
            // drawn area keeps matching the area that can be pressed.
            const bool backdrop = !n.button && isBackdrop(n.rect, canvas);
            rect(buttonColour(n.panel->color, look), {},
                 backdrop ? 0.0f : n.panel->cornerRadius * n.scale);
            // Relies on rect() having just pushed the panel's command; nothing may be added to the
            // list in between.
            if (backdrop) list.back().rect = wholeScreen;
        }
        if (n.picture)
            rect(buttonColour(n.picture->color, look), n.picture->shownSprite().name, 0.0f);
        // A button with neither panel nor picture would otherwise be invisible, so it is drawn as
        // a plain rectangle in its own colour.
        if (n.button && !n.panel && !n.picture) rect(buttonColour(n.button->color, look), {}, 0.0f);
        if (n.stick) {
            // A round base in the middle of the rectangle, and the knob on it.
            const float diameter = std::min(n.rect.size().x, n.rect.size().y);
            const glm::vec2 centre = n.rect.centre();
            UiDrawCommand base;
            base.object = object;
            base.rect = {centre - diameter * 0.5f, centre + diameter * 0.5f};
            base.colour = n.stick->baseColor;
            base.cornerRadius = diameter * 0.5f;
            list.push_back(base);
            const glm::vec2 knob = shownKnob(*n.stick);
            // The knob's y points up while screen y grows downwards, hence the minus. With a
            // diameter of 200 and a centre of (300,500), a knob of (0,1) is centred at (300,400):
            // at full push its centre sits on the rim of the base, and half of the knob hangs over
            // it.
            const glm::vec2 knobCentre = centre + glm::vec2(knob.x, -knob.y) * (diameter * 0.5f);
            const float knobDiameter = diameter * n.stick->knobSize;
            UiDrawCommand top = base;
            top.rect = {knobCentre - knobDiameter * 0.5f, knobCentre + knobDiameter * 0.5f};
            top.colour = n.stick->knobColor;
            top.cornerRadius = knobDiameter * 0.5f;
            list.push_back(top);
        }
        if (n.label && !n.label->text().empty()) {
            UiDrawCommand c;
            c.kind = UiDrawCommand::Kind::Text;
            c.object = object;
            c.rect = n.rect;
            c.colour = n.label->color;
            c.text = n.label->text();
            c.font = n.label->font.name;
            c.pixelSize = n.label->fontSize * n.scale;
            // Pulls an alignment outside 0 to 2 to the nearer end, so the draw command holds one
            // of three values.
            c.align = std::clamp(n.label->align, 0, 2);
            list.push_back(std::move(c));
        }
        // The d-pad focus: a frame around the button, drawn over it.
        if (n.button && n.button == focus_.get() && n.button->interactable()) {
            // The frame lies outside the button. At scale 1.5 it is 6 pixels wide, so a button at
            // (100,100)-(300,160) gets the outer rectangle (94,94)-(306,166). The side bars run
            // only from y 100 to 160, between the top and bottom bars, so no corner is painted
            // twice. Nodes later in the list are still drawn over the frame.
            const float w = kFocusFrame * n.scale;
            const UiRect r{n.rect.min - w, n.rect.max + w};
            for (const UiRect& edge :
                 {UiRect{r.min, {r.max.x, r.min.y + w}}, UiRect{{r.min.x, r.max.y - w}, r.max},
                  UiRect{{r.min.x, r.min.y + w}, {r.min.x + w, r.max.y - w}},
                  UiRect{{r.max.x - w, r.min.y + w}, {r.max.x, r.max.y - w}}}) {
                UiDrawCommand c;
                c.object = object;
                c.rect = edge;
                c.colour = kFocusColour;
                list.push_back(std::move(c));
            }
        }
    }
    return list;
}

void UiSystem::render(World&) {
    if (renderSystem_) paintUiWith(*renderSystem_, drawList());
}

// ---- Pointer ----

void UiSystem::handleEvent(const render::InputEvent& event) {
    if (const auto* key = std::get_if<render::KeyEvent>(&event)) {
        keyEvent(*key);
    } else if (const auto* button = std::get_if<render::MouseButtonEvent>(&event)) {
        if (button->button != 1) return;
        if (button->down) {
            pointerDown(kMousePointer, button->position);
        } else {
            pointerUp(kMousePointer, button->position);
        }
    } else if (const auto* move = std::get_if<render::MouseMoveEvent>(&event)) {
        pointerMove(kMousePointer, move->position);
    } else if (const auto* pad = std::get_if<render::GamepadButtonEvent>(&event)) {
        padButton(*pad);
    } else if (const auto* padMove = std::get_if<render::GamepadStickEvent>(&event)) {
        // Stored raw; padStick applies the dead zone when the value is read.
        padSticks_[padMove->pad] = padMove->position;
    } else if (const auto* plug = std::get_if<render::GamepadConnectionEvent>(&event)) {
        padConnection(*plug);
    } else if (const auto* finger = std::get_if<render::FingerEvent>(&event)) {
        // Finger ids serve as pointer ids unchanged, so they must not equal kMousePointer or
        // kScriptPointer, or two pointers would share one press.
        switch (finger->phase) {
            case render::FingerPhase::Down:
                pointerDown(finger->fingerId, finger->position);
                break;
            case render::FingerPhase::Move:
                pointerMove(finger->fingerId, finger->position);
                break;
            case render::FingerPhase::Up:
                pointerUp(finger->fingerId, finger->position);
                break;
        }
    }
}

// Undoes what pointerDown did to the widget but leaves presses_ to the caller. A press holds a
// button or a stick, so at least one ref is null. Buttons keep a count rather than a flag because
// two fingers may hold the same one: lifting the first takes it from 2 to 1.
void UiSystem::releasePress(const Press& press) {
    if (PushButton* b = press.button.get()) b->pressCount_ = std::max(0, b->pressCount_ - 1);
    if (OnScreenStick* s = press.stick.get()) s->release();
}

void UiSystem::pointerDown(std::int64_t pointer, glm::vec2 position) {
    // clickFocused also presses through the script pointer; without this exception, clicking the
    // focused button would clear the focus.
    if (pointer != kScriptPointer) focus_ = {};  // the player went back to the pointer
    // A pointer that went down again without coming up (a lost event) starts over.
    for (auto it = presses_.begin(); it != presses_.end();) {
        if (it->pointer == pointer) {
            releasePress(*it);
            it = presses_.erase(it);
        } else {
            ++it;
        }
    }
    const std::vector<Node> nodes = layout();
    const int handler = handlerIndex(nodes, hitIndex(nodes, position));
    if (handler < 0) return;
    const Node& n = nodes[static_cast<std::size_t>(handler)];
    if (n.button) {
        // The press is swallowed: nothing behind the button gets it, and with no entry in presses_
        // the later release does nothing either.
        if (!n.button->interactable()) return;
        ++n.button->pressCount_;
        presses_.push_back({pointer, n.button, {}});
    } else {
        // One thumb steers: a second finger on a stick already held does nothing.
        const Ref<OnScreenStick> stick(n.stick);
        if (std::any_of(presses_.begin(), presses_.end(),
                        [&](const Press& p) { return p.stick == stick; }))
            return;
        // The entry must be in presses_ before the call, because pointerMove looks it up there.
        // The call makes the stick follow the finger from the moment of touch, not from its first
        // movement.
        presses_.push_back({pointer, {}, stick});
        pointerMove(pointer, position);
    }
}

// A pointer with no recorded press, such as a hovering mouse, matches nothing and changes nothing.
void UiSystem::pointerMove(std::int64_t pointer, glm::vec2 position) {
    for (auto it = presses_.begin(); it != presses_.end(); ++it) {
        if (it->pointer != pointer) continue;
        if (PushButton* button = it->button.get()) {
            // Sliding off a button cancels its press, as a finger that changes its mind does.
            const std::vector<Node> nodes = layout();
            const int handler = handlerIndex(nodes, hitIndex(nodes, position));
            // Compares handlers, so moving onto the button's own picture or child keeps the press,
            // while moving under something that covers the button cancels it.
            if (handler < 0 || nodes[static_cast<std::size_t>(handler)].button != button) {
                releasePress(*it);
                // The iterator is invalid after this erase, which is why this branch returns
                // instead of carrying on round the loop.
                presses_.erase(it);
            }
            return;
        }
        // A press whose button no longer exists arrives here with no stick; it stays listed until
        // the pointer comes up or goes down again.
        if (it->stick.empty()) continue;
        OnScreenStick& stick = *it->stick;
        const std::optional<UiRect> rect = stick.isLive() ? rectOf(stick.entity()) : std::nullopt;
        const float radius = rect ? std::min(rect->size().x, rect->size().y) * 0.5f : 0.0f;
        // Covers a stick that was hidden, stopped being live or has no area while held. It is let
        // go, so it does not keep steering, and the division below never sees a zero radius.
        if (!(radius > 0.0f)) {
            releasePress(*it);
            presses_.erase(it);
            return;
        }
        // For a stick at (100,400)-(300,600) the centre is (200,500) and the radius 100. A finger
        // at (250,450) gives d = (0.5,-0.5), passed on as (0.5,0.5) because the stick's y points
        // up. A finger beyond the circle gives a length above 1, which is not limited here.
        const glm::vec2 d = (position - rect->centre()) / radius;
        stick.dragTo({d.x, -d.y});
        return;
    }
}

bool UiSystem::pointerUp(std::int64_t pointer, glm::vec2 position) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [pointer](const Press& p) { return p.pointer == pointer; });
    if (it == presses_.end()) return false;
    // Copied and erased before any binding runs, so a click that loads a scene or presses another
    // button finds presses_ without this entry. The widget is also released first, so it comes up
    // even when no click follows.
    const Press press = *it;
    presses_.erase(it);
    releasePress(press);
    PushButton* button = press.button.get();
    // A stick, or a button that has gone since the press: there is nothing to click.
    if (!button) return false;
    // Released over the same button, which is still shown and interactable: a click.
    const std::vector<Node> nodes = layout();
    const int handler = handlerIndex(nodes, hitIndex(nodes, position));
    if (handler < 0 || nodes[static_cast<std::size_t>(handler)].button != button) return false;
    if (!button->isLive() || !button->interactable()) return false;
    // A binding may change the button (or destroy it): run a copy.
    const std::vector<OperationBinding> bindings = button->onClick;
    // Once the first binding has run, `button` may point to a destroyed object, so nothing from
    // here on may use it.
    for (const OperationBinding& binding : bindings)
        binding.invoke();
    // Means that the button took the click, even if it has no bindings.
    return true;
}

// ---- Script clicks ----

Entity* UiSystem::findButtonObject(const std::string& name) const {
    // A slash makes it a path, and the path's answer is final: there is no fallback to a search by
    // name.
    if (name.find('/') != std::string::npos) return world_.findByPath(name);
    // Names may repeat: prefer a shown button, then any button, then any object of that name.
    Entity* anyButton = nullptr;
    Entity* any = nullptr;
    for (Entity* e : world_.entities()) {
        if (e->isDestroyPending() || e->name() != name) continue;
        PushButton* b = e->component<PushButton>();
        if (b && b->isLive()) return e;
        if (b && !anyButton) anyButton = e;
        if (!any) any = e;
    }
    // A hidden button or an object without one is still returned, so that click can give the exact
    // reason instead of saying that no such object exists.
    return anyButton ? anyButton : any;
}

bool UiSystem::click(const std::string& objectName, std::string& whyNot) {
    Entity* e = findButtonObject(objectName);
    if (!e) {
        whyNot = "there is no object named " + quoted(objectName);
        return false;
    }
    PushButton* button = e->component<PushButton>();
    if (!button) {
        whyNot = quoted(e->path()) + " has no PushButton";
        return false;
    }
    return click(*button, whyNot);
}

// The checks before the layout exist for their messages: a hidden button has no node, and the
// search below could only say that it is not laid out. The press itself is tested by the same hit
// and handler steps that a finger goes through.
bool UiSystem::click(PushButton& button, std::string& whyNot) {
    const Entity& e = button.entity();
    const std::string name = quoted(e.path());
    if (e.isDestroyPending() || button.isDestroyPending()) {
        whyNot = name + " is being removed";
        return false;
    }
    if (!e.activeInHierarchy()) {
        whyNot = name + (e.activeSelf() ? " is hidden: an object above it is inactive"
                                        : " is hidden: the object is inactive");
        return false;
    }
    if (!button.enabled()) {
        whyNot = name + " is hidden: its PushButton is disabled";
        return false;
    }
    if (!button.interactable()) {
        whyNot = name + " is not interactable";
        return false;
    }
    const std::vector<Node> nodes = layout();
    auto self =
        std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.entity == &e; });
    if (self == nodes.end()) {
        whyNot = name + " is not laid out on the screen";
        return false;
    }
    const glm::vec2 centre = self->rect.centre();
    // The whole screen, not the layout area, so a button in a cut-out margin can still be clicked.
    const UiRect screen{{0.0f, 0.0f}, screenSize()};
    if (!(self->rect.size().x > 0.0f && self->rect.size().y > 0.0f)) {
        whyNot = name + " has no area on the screen";
        return false;
    }
    if (!screen.contains(centre)) {
        whyNot = name + " is off the screen";
        return false;
    }
    const int hit = hitIndex(nodes, centre);
    const int handler = handlerIndex(nodes, hit);
    // The handler decides whether the click would arrive, and the hit explains why not. With a
    // panel over the button, the hit is the panel and the message names it. With no hit at all,
    // not even the button caught the pointer, so its own blocksPointer must be off.
    if (handler < 0 || nodes[static_cast<std::size_t>(handler)].entity != &e) {
        whyNot = hit < 0 ? name + " does not catch the pointer (blocksPointer is off)"
                         : name + " is covered by " +
                               quoted(nodes[static_cast<std::size_t>(hit)].entity->path());
        return false;
    }
    // The separate pointer id leaves presses held by the mouse or by fingers untouched.
    pointerDown(kScriptPointer, centre);
    if (!pointerUp(kScriptPointer, centre)) {
        whyNot = name + " did not take the click";
        return false;
    }
    return true;
}

// ---- Keyboard ----

void UiSystem::keyEvent(const render::KeyEvent& key) {
    // Without this, holding Escape would click its button again with each repeat.
    if (key.repeat) return;
    // Keys that the keyboard stick takes go no further.
    if (keyboard_.key(key.key, key.down)) return;
    if (key.key == "space") {
        jumpHeld_ = key.down;
        updateJumpButton();
    } else if (key.key == "escape" && key.down) {
        clickEscapeButton();
    }
}

// Tries the marked buttons in drawing order until one takes the click. A covered or disabled one
// is passed over, so of several marked buttons, one that can be reached answers.
bool UiSystem::clickEscapeButton() {
    for (const Node& n : layout()) {
        if (!n.button || !n.button->escapeKey) continue;
        std::string whyNot;
        // Returning at once matters: the click may have destroyed objects that the remaining nodes
        // point to.
        if (click(*n.button, whyNot)) return true;
    }
    return false;
}

// Tells the controls about changes only. If Space goes down, then a pad's south button, then Space
// comes up, there is one press and no release until the pad lets go too.
void UiSystem::updateJumpButton() {
    const bool held = jumpHeld_ || !padsHoldingJump_.empty();
    if (held == jumpPressed_) return;
    if (held) {
        world_.controls().pressButton(kJumpButton);
    } else {
        world_.controls().releaseButton(kJumpButton);
    }
    jumpPressed_ = held;
}

// ---- Gamepads ----

void UiSystem::padButton(const render::GamepadButtonEvent& event) {
    using render::PadButton;
    switch (event.button) {
        case PadButton::South:
            // Jumping is skipped only when the click went through; with a focused button that is
            // now hidden or covered, the press counts as a jump.
            if (event.down && clickFocused()) return;
            if (event.down) {
                padsHoldingJump_.insert(event.pad);
            } else {
                // Also reached when the matching press went to a focused button. Erasing a pad
                // that is not in the set is harmless, and updateJumpButton then sees no change.
                padsHoldingJump_.erase(event.pad);
            }
            updateJumpButton();
            return;
        case PadButton::Start:
            if (event.down) clickEscapeButton();
            return;
        case PadButton::DpadUp:
            // Directions are in screen terms, where y grows downwards, so up is negative.
            if (event.down) moveFocus({0.0f, -1.0f});
            return;
        case PadButton::DpadDown:
            if (event.down) moveFocus({0.0f, 1.0f});
            return;
        case PadButton::DpadLeft:
            if (event.down) moveFocus({-1.0f, 0.0f});
            return;
        case PadButton::DpadRight:
            if (event.down) moveFocus({1.0f, 0.0f});
            return;
        case PadButton::West:
        case PadButton::North:
            return;
    }
}

void UiSystem::padConnection(const render::GamepadConnectionEvent& event) {
    // A pad that is gone cannot be counted on to send a release. Left in place, its last stick
    // position would keep steering and its jump would stay held.
    if (!event.connected) {
        padSticks_.erase(event.pad);
        padsHoldingJump_.erase(event.pad);
        updateJumpButton();
    }
    Trace& trace = world_.trace();
    if (trace.enabled())
        trace.write("gamepad",
                    {{"pad", event.pad}, {"connected", event.connected}, {"name", event.name}});
}

StickAxes UiSystem::padStick() const {
    StickAxes strongest;
    float strongestLength = 0.0f;
    for (const auto& [pad, raw] : padSticks_) {
        const StickAxes axes = stickAxes(raw, kPadDeadZone);
        const float length = std::hypot(axes.horizontal, axes.vertical);
        // Pads are compared, not added: with lengths of 0.3 and 0.8, the second is used alone. On
        // a tie the lower pad number stays, as the map is read in ascending order.
        if (length > strongestLength) {
            strongest = axes;
            strongestLength = length;
        }
    }
    return strongest;
}

// Gathers the candidates into two parallel lists, so the index nextFocus returns for a rectangle
// also picks its button. `current` stays -1 when nothing is focused or when the focused button can
// no longer be reached.
void UiSystem::moveFocus(glm::vec2 direction) {
    std::vector<UiRect> rects;
    std::vector<PushButton*> buttons;
    int current = -1;
    const std::vector<Node> nodes = layout();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (!n.button || !n.button->interactable()) continue;
        // A button under a panel (the menu under its settings, the ride's buttons under the
        // pause panel) takes no click, so the focus does not go there either.
        if (!uncovered(nodes, i)) continue;
        if (n.button == focus_.get()) current = static_cast<int>(buttons.size());
        rects.push_back(n.rect);
        buttons.push_back(n.button);
    }
    const int next = nextFocus(rects, current, direction);
    // With no button to go to, the focus stays where it is and no trace line is written.
    if (next < 0 || next == current) return;
    PushButton* button = buttons[static_cast<std::size_t>(next)];
    focus_ = Ref<PushButton>(button);
    Trace& trace = world_.trace();
    if (trace.enabled()) trace.write("focus", {{"object", button->entity().path()}});
}

bool UiSystem::clickFocused() {
    PushButton* button = focus_.get();
    if (!button) return false;
    std::string whyNot;  // a focused button that was hidden or covered meanwhile takes no click
    return click(*button, whyNot);
}

// ---- Frame ----

void UiSystem::feedSticks() {
    const double dt = world_.clock().unscaledFrameTime();
    // Outside the loop on purpose of timing: the keyboard's state is shared by the sticks and must
    // advance once per frame, however many sticks there are.
    keyboard_.advance(dt);
    for (const Ref<Component>& ref : widgets_) {
        auto* stick = dynamic_cast<OnScreenStick*>(ref.get());
        if (!stick || !stick->isLive()) continue;
        // Advanced even when keys or a pad override it below, so the stick's own state is up to
        // date when they let go.
        stick->advance(dt);
        StickAxes value = stick->axes();
        if (stick->keyboard && keyboard_.active()) {
            value = keyboard_.axes();
        } else if (stick->registeredName() == kPadStick) {
            const StickAxes pad = padStick();
            // A pad at rest leaves the touch value in place; a pushed one replaces it and is not
            // added to it.
            if (pad.horizontal != 0.0f || pad.vertical != 0.0f) value = pad;
        }
        // Sensitivity is applied last, so it acts alike on touch, keys and pads. The knob on the
        // screen shows the value before scaling.
        world_.controls().setStick(stick->registeredName(), scaledStick(value, stickSensitivity_));
    }
}

void UiSystem::phaseEnded(World&, FramePhase phase) {
    if (phase != FramePhase::Input) return;
    // Drops refs whose widgets no longer exist. Until this runs, layout meets them as null and
    // skips them.
    widgets_.erase(std::remove_if(widgets_.begin(), widgets_.end(),
                                  [](const Ref<Component>& w) { return w.empty(); }),
                   widgets_.end());
    feedSticks();
}

void UiSystem::sceneLoaded(World& world) {
    // Only pointer presses and the focus are dropped here; the keyboard, jump and pad state
    // carries over the load.
    presses_.clear();
    focus_ = {};
    Trace& trace = world.trace();
    if (!trace.enabled()) return;
    // What every text and button on the screen starts as, shown or not yet.
    for (Entity* e : world.entities()) {
        if (e->isDestroyPending()) continue;
        for (const auto& c : e->components()) {
            if (const auto* label = dynamic_cast<const Label*>(c.get())) {
                trace.write("text", {{"object", e->path()}, {"value", label->text()}});
            } else if (const auto* button = dynamic_cast<const PushButton*>(c.get())) {
                trace.write("interactable",
                            {{"object", e->path()}, {"value", button->interactable()}});
            }
        }
    }
}

// Joining twice has no effect, so a widget cannot be listed, and its stick advanced, twice.
void UiSystem::join(Component& widget) {
    const Ref<Component> ref(&widget);
    if (std::find(widgets_.begin(), widgets_.end(), ref) == widgets_.end()) widgets_.push_back(ref);
}

// Leaving without having joined is harmless.
void UiSystem::leave(Component& widget) {
    const Ref<Component> ref(&widget);
    widgets_.erase(std::remove(widgets_.begin(), widgets_.end(), ref), widgets_.end());
}

UiSystem& installUi(World& world, RenderSystem* renderSystem) {
    // A second call returns the system already there and ignores its `renderSystem` argument.
    if (UiSystem* existing = world.system<UiSystem>()) return *existing;
    auto& ui = world.addSystem(std::make_unique<UiSystem>(world, renderSystem));
    // Widgets made before the system existed join now.
    for (Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            // Widgets that are not live are left out, as the list is for enabled and shown ones. A
            // new widget type has to be added to this test as well as to Node, or instances made
            // before the system would not be picked up here.
            if (c->isLive() &&
                (dynamic_cast<ScreenRect*>(c.get()) || dynamic_cast<Canvas*>(c.get()) ||
                 dynamic_cast<Label*>(c.get()) || dynamic_cast<Picture*>(c.get()) ||
                 dynamic_cast<Panel*>(c.get()) || dynamic_cast<PushButton*>(c.get()) ||
                 dynamic_cast<OnScreenStick*>(c.get()))) {
                ui.join(*c);
            }
        }
    }
    return ui;
}

}  // namespace cr
