// Touch as a phone delivers it: SDL finger events, read back by the display and handed to the
// UI, with one thumb on the stick while the other taps the jump and pause buttons.
#include <SDL.h>

#include <memory>

#include "../support/offscreen_display.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {

constexpr glm::vec2 kScreen{1280.0f, 720.0f};

class UiTouch : public UiWorld {
  protected:
    void SetUp() override {
        std::string error;
        display = openOffscreenDisplay(int(kScreen.x), int(kScreen.y), error);
        ASSERT_TRUE(display) << error;
        ASSERT_EQ(display->drawableSize(), glm::ivec2(kScreen));
        display->pollEvents();  // whatever the window system said on opening
        canvas = &world.create("Canvas");
        canvas->add<Canvas>();
        stick =
            &placed("Stick", canvas, {-400, 150}, {200, 200}).add<OnScreenStick>();  // (240, 510)
        jump = &button("Jump", canvas, {400, 150});               // centre (1040, 510)
        pause = &button("Pause", canvas, {560, -300}, {80, 70});  // centre (1200, 60)
    }

    // A finger event as SDL reports it, at a pixel position of the screen.
    void finger(SDL_EventType type, SDL_FingerID id, glm::vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / kScreen.x;
        e.tfinger.y = at.y / kScreen.y;
        e.tfinger.pressure = 1.0f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Delivers what was pushed, through the display's translation.
    void deliver() {
        for (const render::InputEvent& event : display->pollEvents())
            ui.handleEvent(event);
    }

    std::unique_ptr<render::Display> display;
    Entity* canvas = nullptr;
    OnScreenStick* stick = nullptr;
    PushButton* jump = nullptr;
    PushButton* pause = nullptr;
};

TEST_F(UiTouch, OneThumbSteersWhileTheOtherTapsJumpAndPause) {
    finger(SDL_FINGERDOWN, 1, {240, 510});
    finger(SDL_FINGERMOTION, 1, {240, 410});  // the top of the rim: full ahead
    finger(SDL_FINGERDOWN, 2, {1040, 510});
    deliver();
    EXPECT_TRUE(jump->pressed());
    EXPECT_NEAR(stick->knob().y, 1.0f, 1e-4f);
    finger(SDL_FINGERUP, 2, {1040, 510});
    finger(SDL_FINGERDOWN, 3, {1200, 60});
    finger(SDL_FINGERUP, 3, {1200, 60});
    finger(SDL_FINGERMOTION, 1, {340, 510});  // still steering: now hard right
    deliver();
    EXPECT_EQ(counter->clicks, 2);  // jump, then pause
    EXPECT_TRUE(stick->dragged());
    EXPECT_NEAR(stick->knob().x, 1.0f, 1e-4f);
    finger(SDL_FINGERUP, 1, {340, 510});
    deliver();
    EXPECT_FALSE(stick->dragged());
}

TEST_F(UiTouch, AFingerThatSlidesOffAButtonCancelsItsPress) {
    struct Case {
        const char* what;
        glm::vec2 slideTo;
        glm::vec2 liftAt;
        int clicks;
    };
    const Case cases[] = {
        {"slides within the button", {1080, 530}, {1080, 530}, 1},
        {"slides off and lifts outside", {1040, 300}, {1040, 300}, 0},
        {"slides off and back on before lifting", {1040, 300}, {1040, 510}, 0},
        {"slides onto the pause button", {1200, 60}, {1200, 60}, 0},
    };
    for (const Case& c : cases) {
        counter->clicks = 0;
        finger(SDL_FINGERDOWN, 5, {1040, 510});
        finger(SDL_FINGERMOTION, 5, c.slideTo);
        deliver();
        // Off the button, its pressed look lets go at once.
        EXPECT_EQ(jump->pressed(), c.clicks == 1) << c.what;
        finger(SDL_FINGERMOTION, 5, c.liftAt);
        finger(SDL_FINGERUP, 5, c.liftAt);
        deliver();
        EXPECT_EQ(counter->clicks, c.clicks) << c.what;
        EXPECT_FALSE(jump->pressed()) << c.what;
        EXPECT_FALSE(pause->pressed()) << c.what;
    }
}

TEST_F(UiTouch, ASecondFingerOnTheStickIsIgnored) {
    finger(SDL_FINGERDOWN, 1, {240, 510});
    finger(SDL_FINGERMOTION, 1, {240, 410});  // ahead
    finger(SDL_FINGERDOWN, 2, {330, 510});    // a second finger lands near the stick's right rim
    finger(SDL_FINGERMOTION, 2, {150, 510});
    deliver();
    EXPECT_NEAR(stick->knob().x, 0.0f, 1e-4f);
    EXPECT_NEAR(stick->knob().y, 1.0f, 1e-4f);
    // The second finger lifting does not let go of the stick; the first one does.
    finger(SDL_FINGERUP, 2, {150, 510});
    deliver();
    EXPECT_TRUE(stick->dragged());
    finger(SDL_FINGERUP, 1, {240, 410});
    deliver();
    EXPECT_FALSE(stick->dragged());
    // Once free, the next finger takes it.
    finger(SDL_FINGERDOWN, 2, {330, 510});
    deliver();
    EXPECT_NEAR(stick->knob().x, 0.9f, 1e-4f);
}

}  // namespace
}  // namespace cr::test
