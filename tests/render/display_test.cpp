// Opening the offscreen display and translating window-system events into our own structs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/render/display.h"

namespace cr::render {
namespace {

// Feeds hand-made SDL events through an offscreen display and checks the translated events that
// come out. Fixture tests start with a freshly opened 200x100 display whose queue has been
// drained; pump then pushes one event onto SDL's queue and returns what pollEvents makes of it.
// Events travel through SDL's real queue, so their order, and the dropping of unwanted ones, are
// tested as well as their fields. The remaining tests need no open display: one checks
// pointerScale as plain arithmetic, the others check that Display::open fails with a usable
// reason.
DisplayOptions headless(int width = 200, int height = 100) {
    DisplayOptions o;
    o.width = width;
    o.height = height;
    o.headless = true;
    o.vsync = false;
    return o;
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        display_ = Display::open(headless(), &error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use display_
        // without checking it.
        ASSERT_TRUE(display_) << error;
        display_->pollEvents();  // drop window events from opening
    }

    // Returns everything waiting in the queue, not only the translation of e: an event pushed
    // earlier comes out first. The parameter is a copy because SDL_PushEvent wants a pointer to a
    // non-const event.
    std::vector<InputEvent> pump(SDL_Event e) {
        // SDL returns 1 only when the event was really queued, 0 when a filter swallowed it and a
        // negative number on error. An empty result from pump therefore means pollEvents dropped
        // the event.
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        return display_->pollEvents();
    }

    std::unique_ptr<Display> display_;
};

TEST_F(DisplayTest, OpensAtTheRequestedSizeWithEmulationHintsOff) {
    EXPECT_EQ(display_->drawableSize(), glm::ivec2(200, 100));
    EXPECT_EQ(display_->windowSize(), glm::ivec2(200, 100));
    EXPECT_TRUE(display_->headless());
    // SDL_GetHint gives null for a hint nobody set, which would fail here, so the display has to
    // switch both off explicitly. Left on, one touch could arrive as a finger and as a mouse
    // event.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

TEST_F(DisplayTest, KeysArriveByLowerCaseNameWithTheirRepeatFlag) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    };
    // Only the key code is filled in, so the name has to come from it and not from the scancode.
    // SDL's own names are capitalised, such as "Left Shift", hence the lower case expected here.
    for (const Case& c : {Case{SDLK_k, "k"}, Case{SDLK_SPACE, "space"}, Case{SDLK_ESCAPE, "escape"},
                          Case{SDLK_w, "w"}, Case{SDLK_UP, "up"}, Case{SDLK_LSHIFT, "left shift"},
                          Case{SDLK_RETURN, "return"},
                          // A phone's back button is the Escape key to the game.
                          Case{SDLK_AC_BACK, "escape"}}) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = c.sym;
            // The press is marked as a repeat and the release is not, so each key checks both
            // values of the flag.
            e.key.repeat = down ? 1 : 0;
            const auto events = pump(e);
            ASSERT_EQ(events.size(), 1u) << c.name;
            const auto* key = std::get_if<KeyEvent>(&events[0]);
            ASSERT_NE(key, nullptr) << c.name;
            EXPECT_EQ(key->key, c.name);
            EXPECT_EQ(key->down, down);
            EXPECT_EQ(key->repeat, down);
        }
    }
}

TEST_F(DisplayTest, MouseButtonsAndMotionInPixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 30;
    e.button.y = 40;
    auto events = pump(e);
    ASSERT_EQ(events.size(), 1u);
    const auto* button = std::get_if<MouseButtonEvent>(&events[0]);
    ASSERT_NE(button, nullptr);
    // SDL_BUTTON_RIGHT is 3: SDL's button numbers are passed on unchanged.
    EXPECT_EQ(button->button, 3);
    EXPECT_TRUE(button->down);
    EXPECT_EQ(button->position, glm::vec2(30, 40));

    // SDL_Event is a union, so the button fields just set would otherwise show through as motion
    // data.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 50;
    e.motion.y = 60;
    e.motion.xrel = 5;
    e.motion.yrel = -2;
    events = pump(e);
    ASSERT_EQ(events.size(), 1u);
    const auto* move = std::get_if<MouseMoveEvent>(&events[0]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->position, glm::vec2(50, 60));
    EXPECT_EQ(move->delta, glm::vec2(5, -2));

    // A press SDL made up from a touch is not reported a second time as a mouse press.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events made from touches with this device id. Pushing one by hand tests the
    // filtering in pollEvents separately from the hints that stop SDL making them.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    EXPECT_TRUE(pump(e).empty());
}

// The scale is drawable size over window size, worked out for each axis. For 801x600 drawn at
// 1602x1201, x is 1602 / 801 = 2 and y is 1201 / 600, about 2.0017, so one factor for both axes
// would be slightly off.
TEST(PointerScale, WindowUnitsBecomeDrawablePixels) {
    struct Case {
        glm::ivec2 window, drawable;
        glm::vec2 scale;
    };
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, {1.0f, 1.0f}},              // an ordinary screen
        {{1280, 720}, {2560, 1440}, {2.0f, 2.0f}},             // high-DPI: twice the pixels
        {{1000, 600}, {1500, 900}, {1.5f, 1.5f}},              // a fractional desktop scale
        {{801, 600}, {1602, 1201}, {2.0f, 1201.0f / 600.0f}},  // rounded sizes: each axis its own
        {{0, 0}, {0, 0}, {1.0f, 1.0f}},  // a minimised window: no division by zero
    };
    for (const Case& c : cases) {
        const glm::vec2 s = pointerScale(c.window, c.drawable);
        EXPECT_FLOAT_EQ(s.x, c.scale.x) << c.window.x << "x" << c.window.y;
        EXPECT_FLOAT_EQ(s.y, c.scale.y) << c.window.x << "x" << c.window.y;
    }
}

TEST_F(DisplayTest, FingersCarryTheirIdAndPixelPosition) {
    const std::pair<Uint32, FingerPhase> phases[] = {{SDL_FINGERDOWN, FingerPhase::Down},
                                                     {SDL_FINGERMOTION, FingerPhase::Move},
                                                     {SDL_FINGERUP, FingerPhase::Up}};
    for (auto [type, phase] : phases) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        // SDL gives finger positions as fractions of the window. On the 200x100 display 0.5
        // becomes 100 and 0.25 becomes 25; both fractions are exact in binary, so the test can
        // compare without a tolerance.
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        const auto events = pump(e);
        ASSERT_EQ(events.size(), 1u);
        const auto* finger = std::get_if<FingerEvent>(&events[0]);
        ASSERT_NE(finger, nullptr);
        EXPECT_EQ(finger->fingerId, 7);
        EXPECT_EQ(finger->phase, phase);
        EXPECT_EQ(finger->position, glm::vec2(100, 25));
    }
}

TEST_F(DisplayTest, TheAppsLifeCycleArrivesAsAwayBackAndLowMemory) {
    const auto window = [](SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        e.window.windowID = 1;
        return e;
    };
    const auto app = [](SDL_EventType type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    struct Case {
        const char* what;
        SDL_Event event;
        // Empty means that the event must produce nothing at all.
        std::optional<LifeCycleChange> change;
    };
    const Case cases[] = {
        {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), LifeCycleChange::Away},
        {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), LifeCycleChange::Away},
        {"will enter the background", app(SDL_APP_WILLENTERBACKGROUND), LifeCycleChange::Away},
        {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), LifeCycleChange::Back},
        {"restored", window(SDL_WINDOWEVENT_RESTORED), LifeCycleChange::Back},
        {"back in the foreground", app(SDL_APP_DIDENTERFOREGROUND), LifeCycleChange::Back},
        {"low memory", app(SDL_APP_LOWMEMORY), LifeCycleChange::LowMemory},
        // Only the moment that matters is passed on, not each step of the way there.
        {"did enter the background", app(SDL_APP_DIDENTERBACKGROUND), std::nullopt},
        {"moved", window(SDL_WINDOWEVENT_MOVED), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto events = pump(c.event);
        if (!c.change) {
            EXPECT_TRUE(events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.what;
        const auto* got = std::get_if<LifeCycleEvent>(&events[0]);
        ASSERT_NE(got, nullptr) << c.what;
        EXPECT_EQ(got->change, *c.change) << c.what;
    }
    // The system ending the app: first what going away saves, then the quit.
    const auto ending = pump(app(SDL_APP_TERMINATING));
    // One SDL event becomes two of ours here. A caller that handles them in order sees the life
    // cycle change before the quit.
    ASSERT_EQ(ending.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<LifeCycleEvent>(ending[0]));
    EXPECT_TRUE(std::holds_alternative<QuitEvent>(ending[1]));
}

TEST_F(DisplayTest, QuitIsReportedAndEventsKeepTheirOrder) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    // Pushed without polling, so both events are waiting when pump polls, and the key must come
    // out ahead of the quit.
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const auto events = pump(quit);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<KeyEvent>(events[0]));
    EXPECT_TRUE(std::holds_alternative<QuitEvent>(events[1]));
}

TEST_F(DisplayTest, OpeningAnEmptyAddressFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(display_->openUrl("", &error));
    EXPECT_FALSE(error.empty());
}

// Restores an environment variable when the test ends.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    // Empty when the variable was not set before. The destructor then unsets it, which is
    // different from setting it to an empty value.
    std::optional<std::string> old_;
};

TEST(DisplayOpen, FailsWithAReasonWhenThereIsNoDisplay) {
    // SDL reads this variable when its video part starts, and an unknown driver name makes that
    // fail. The test thus behaves the same on a machine that does have a screen. It must be set
    // before Display::open runs.
    ScopedEnv driver("SDL_VIDEODRIVER", "no_such_driver");
    DisplayOptions options;
    options.headless = false;
    std::string error;
    EXPECT_EQ(Display::open(options, &error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

TEST(DisplayOpen, RejectsANonPositiveSize) {
    std::string error;
    // The height is valid, so the zero width alone must cause the refusal, and the reason must
    // quote the requested size.
    EXPECT_EQ(Display::open(headless(0, 100), &error), nullptr);
    EXPECT_NE(error.find("0x100"), std::string::npos) << error;
}

}  // namespace
}  // namespace cr::render
