// Every scene of the shipped game laid out on the screens phones have, with and without a cut-out
// inset: no reachable control overlaps another, sits under the ad banner or leaves the safe area.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include "game_world.h"
#include "platform/app/banner_space.h"

#include "platform/ui/pad_focus.h"
#include "platform/ui/push_button.h"
#include "platform/ui/screen_rect.h"

namespace game {
namespace {

struct Screen {
    glm::vec2 size;
    cr::SafeArea safe;
};

std::string describe(const Screen& s) {
    const auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    return n(s.size.x) + "x" + n(s.size.y) + " safe " + n(s.safe.left) + "," + n(s.safe.top) + "," +
           n(s.safe.right) + "," + n(s.safe.bottom);
}

void PrintTo(const Screen& s, std::ostream* os) {
    *os << describe(s);
}

std::vector<Screen> screens() {
    const glm::vec2 sizes[] = {{800, 480}, {1280, 720}, {1024, 768}, {2400, 1080}, {1080, 2400}};
    std::vector<Screen> out;
    for (glm::vec2 size : sizes) {
        out.push_back({size, {}});
        // A notch on the left in landscape, at the top in portrait, and a gesture bar below.
        const bool portrait = size.y > size.x;
        out.push_back({size, portrait ? cr::SafeArea{0, 110, 0, 60} : cr::SafeArea{90, 0, 40, 30}});
    }
    return out;
}

// The layout of what is on the screen now, checked; `where` names the moment.
void expectCleanLayout(test::GameWorld& game, const Screen& screen, const std::string& where) {
    const auto controls = game.ui->reachableControls();
    EXPECT_FALSE(controls.empty()) << where << ": no control can be reached";
    std::string problems;
    for (const auto& p : game.ui->layoutProblems())
        problems += "  " + p + "\n";
    EXPECT_TRUE(problems.empty()) << describe(screen) << ", " << where << ":\n" << problems;
}

class ScreenLayout : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        test::GameOptions options;
        options.scene = "MainMenu";
        options.scenes = std::string(CR_CONTENT_DIR) + "/scenes";
        game = std::make_unique<test::GameWorld>(options, "layout");
        game->ui->setVirtualScreen(GetParam().size);
        game->ui->setSafeArea(GetParam().safe);
        game->ads->setSafeArea(GetParam().safe);
        cr::keepBannerClear(*game->ui, *game->ads);
        game->frames(2);
    }

    // The layout of what is on the screen now, checked; `where` names the moment.
    void expectClean(const std::string& where) { expectCleanLayout(*game, GetParam(), where); }
    void click(const std::string& name) {
        std::string why;
        ASSERT_TRUE(game->ui->click(name, why)) << describe(GetParam()) << ": " << why;
    }
    void untilScene(const std::string& name) {
        ASSERT_TRUE(game->until([&] { return game->world.activeSceneName() == name; }, 600))
            << "never reached " << name;
        game->frames(5);
    }

    std::unique_ptr<test::GameWorld> game;
};

TEST_P(ScreenLayout, EverySceneKeepsItsControlsApartInsideTheSafeAreaAndOffTheBanner) {
    // The ad service asked for its banner in the main menu: its space stays clear from then on.
    ASSERT_TRUE(game->ui->keptClear().has_value());
    expectClean("main menu");
    click("PlayButton");
    untilScene("AnimalSelection");
    expectClean("animal selection");
    click("GoButton");
    untilScene("LevelSelection");
    expectClean("level selection");
    click("Level1");
    untilScene("Play");
    expectClean("objective briefing");
    click("OkButton");
    game->frames(3);
    expectClean("riding");
    for (const char* control : {"JumpButton", "PauseButton", "Stick"}) {
        const auto reachable = game->ui->reachableControls();
        EXPECT_TRUE(std::any_of(reachable.begin(), reachable.end(),
                                [&](const auto& c) { return c.entity->name() == control; }))
            << describe(GetParam()) << ": " << control << " cannot be reached while riding";
    }
    click("PauseButton");
    game->frames(3);
    expectClean("pause panel");
    click("ResumeButton");
    game->frames(3);
    // The result panels share one layout; show one as the level end would.
    game->find("Canvas/FailPanel")->setActive(true);
    game->frames(1);
    expectClean("result panel");
}

// The names of the buttons the d-pad focus reaches from its first press, moving in the four
// directions the way pad_focus decides among the buttons it moves between (the reachable ones).
std::set<std::string> reachedByThePad(test::GameWorld& game) {
    std::vector<cr::UiRect> rects;
    std::vector<std::string> names;
    for (const auto& control : game.ui->reachableControls()) {
        if (!control.entity->component<cr::PushButton>()) continue;
        rects.push_back(control.rect);
        names.push_back(control.entity->name());
    }
    std::set<int> seen;
    std::vector<int> open = {cr::nextFocus(rects, -1, {0.0f, 1.0f})};
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        if (at < 0 || !seen.insert(at).second) continue;
        for (glm::vec2 d : {glm::vec2(0, 1), glm::vec2(0, -1), glm::vec2(1, 0), glm::vec2(-1, 0)})
            open.push_back(cr::nextFocus(rects, at, d));
    }
    std::set<std::string> reached;
    for (int i : seen)
        reached.insert(names[static_cast<std::size_t>(i)]);
    return reached;
}

// The settings panel, and a ride with left-handed controls, pass the same checks at every size
// the other test visits; the d-pad reaches every control of the panel. One world goes through
// the screens at each moment (the layout follows the screen and the safe area on every frame),
// so the menu and the play scene load only once.
class EveryPhoneScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<test::GameWorld>(test::shippedFromTheMenu(), "layout_every");
        cr::keepBannerClear(*game->ui, *game->ads);
        game->frames(2);
    }
    void use(const Screen& screen) {
        game->ui->setVirtualScreen(screen.size);
        game->ui->setSafeArea(screen.safe);
        game->ads->setSafeArea(screen.safe);
        game->frames(1);
    }
    // Runs `check` on each screen, then goes back to the first.
    template <class Check>
    void onEveryScreen(Check check) {
        for (const Screen& screen : screens()) {
            use(screen);
            check(screen);
        }
        use(screens().front());
    }
    std::optional<glm::vec2> centreOf(const char* control) {
        for (const auto& c : game->ui->reachableControls())
            if (c.entity->name() == control) return c.rect.centre();
        return std::nullopt;
    }

    // The stick and the jump button each sit in the mirror place of the right-handed one (got
    // by mirroring the two back for a moment), and the pause button stays in its corner.
    void expectTheMirrorOfTheRightHandedPlaces() {
        const char* const names[] = {"Stick", "JumpButton", "PauseButton"};
        const auto rects = [&] {
            std::map<std::string, cr::UiRect> out;
            for (const char* name : names)
                out[name] = game->ui->rectOf(*game->find("Canvas/Buttons/" + std::string(name)))
                                .value_or(cr::UiRect{});
            return out;
        };
        const auto mirrorBoth = [&] {
            for (const char* name : {"Stick", "JumpButton"})
                game->find("Canvas/Buttons/" + std::string(name))
                    ->component<cr::ScreenRect>()
                    ->mirrorLeftToRight();
        };
        const auto left = rects();
        mirrorBoth();
        const auto right = rects();
        mirrorBoth();
        const float width = game->ui->screenSize().x;
        for (const char* name : {"Stick", "JumpButton"}) {
            constexpr float kPixel = 0.01f;  // the screen's scale is not a whole number
            EXPECT_NEAR(left.at(name).min.x, width - right.at(name).max.x, kPixel) << name;
            EXPECT_NEAR(left.at(name).max.x, width - right.at(name).min.x, kPixel) << name;
            EXPECT_NEAR(left.at(name).min.y, right.at(name).min.y, kPixel) << name;
            EXPECT_NEAR(left.at(name).max.y, right.at(name).max.y, kPixel) << name;
        }
        EXPECT_LT(right.at("Stick").centre().x, width / 2);  // as the scene places it
        EXPECT_GT(left.at("Stick").centre().x, width / 2);
        EXPECT_EQ(left.at("PauseButton"), right.at("PauseButton"));
    }

    std::unique_ptr<test::GameWorld> game;
};

TEST_F(EveryPhoneScreen, TheSettingsPanelAndALeftHandedRideKeepTheirControlsApart) {
    ASSERT_TRUE(game->press("SettingsButton"));
    game->frames(2);
    onEveryScreen([&](const Screen& screen) {
        expectCleanLayout(*game, screen, "settings panel");
        const std::set<std::string> reached = reachedByThePad(*game);
        for (const char* control :
             {"SoundDown", "SoundUp", "AmbienceDown", "AmbienceUp", "SensitivityDown",
              "SensitivityUp", "LeftHandedButton", "GhostButton", "ResetButton", "SettingsBack"})
            EXPECT_TRUE(reached.contains(control))
                << describe(screen) << ": the d-pad never reaches " << control;
    });
    ASSERT_TRUE(game->press("LeftHandedButton"));
    ASSERT_TRUE(game->press("SettingsBack"));
    game->frames(2);
    onEveryScreen([&](const Screen& s) { expectCleanLayout(*game, s, "menu after the settings"); });
    ASSERT_TRUE(game->menuToTheBriefing());
    onEveryScreen([&](const Screen& s) { expectCleanLayout(*game, s, "left-handed briefing"); });
    ASSERT_TRUE(game->press("OkButton"));
    game->frames(3);
    expectTheMirrorOfTheRightHandedPlaces();
    onEveryScreen([&](const Screen& screen) {
        expectCleanLayout(*game, screen, "left-handed riding");
        const auto stick = centreOf("Stick");
        const auto jump = centreOf("JumpButton");
        ASSERT_TRUE(stick && jump && centreOf("PauseButton"))
            << describe(screen) << ": a control cannot be reached while riding left-handed";
        EXPECT_GT(stick->x, jump->x) << describe(screen) << ": the stick is not on the right";
    });
    ASSERT_TRUE(game->press("PauseButton"));
    game->frames(3);
    onEveryScreen([&](const Screen& s) { expectCleanLayout(*game, s, "left-handed pause panel"); });
}

INSTANTIATE_TEST_SUITE_P(PhoneScreens, ScreenLayout, ::testing::ValuesIn(screens()),
                         [](const auto& screen) {
                             std::string name = describe(screen.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// "New best!" on the success panel at every phone screen: inside the layout area, clear of every
// other text, card and button the panel shows (the boxes the labels are laid out in, which hold
// their text), and too far under the figures to pass for a caption. One ride's panel, laid out
// again for each screen.
TEST(SuccessPanelLayout, NewBestSitsInsideTheSafeAreaClearOfThePanelsOtherTexts) {
    test::GameWorld game(test::shippedFromTheMenu(), "new_best_layout");
    cr::keepBannerClear(*game.ui, *game.ads);
    game.frames(2);
    ASSERT_TRUE(game.press("PlayButton"));
    ASSERT_TRUE(game.reach("AnimalSelection"));
    ASSERT_TRUE(game.press("GoButton"));
    ASSERT_TRUE(game.reach("LevelSelection"));
    ASSERT_TRUE(game.press("Level1"));
    ASSERT_TRUE(game.reach("Play"));
    cr::Label* newBest = game.manager().LevelSuccessNewBestText.get();
    ASSERT_NE(newBest, nullptr);
    game.manager().LevelSuccessProgress_Updator();
    newBest->setText("New best!");
    const cr::Entity* panel = game.find("Canvas/SuccessPanel");
    game.find("Canvas/SuccessPanel")->setActive(true);
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(describe(screen));
        game.ui->setVirtualScreen(screen.size);
        game.ui->setSafeArea(screen.safe);
        game.ads->setSafeArea(screen.safe);
        game.frames(1);
        const auto label = game.ui->rectOf(newBest->entity());
        ASSERT_TRUE(label.has_value());
        const cr::UiRect area = game.ui->layoutArea();
        EXPECT_TRUE(label->min.x >= area.min.x && label->min.y >= area.min.y &&
                    label->max.x <= area.max.x && label->max.y <= area.max.y)
            << "\"New best!\" leaves the layout area";
        int others = 0;
        for (const cr::UiDrawCommand& c : game.ui->drawList()) {
            const cr::Entity* e = c.object.get();
            if (!e || e == &newBest->entity() || e == panel) continue;
            bool onPanel = false;
            for (const cr::Entity* up = e->parent(); up; up = up->parent())
                onPanel = onPanel || up == panel;
            if (!onPanel || (c.kind == cr::UiDrawCommand::Kind::Text && c.text.empty())) continue;
            ++others;
            const bool apart = c.rect.max.x <= label->min.x || c.rect.min.x >= label->max.x ||
                               c.rect.max.y <= label->min.y || c.rect.min.y >= label->max.y;
            EXPECT_TRUE(apart) << "\"New best!\" overlaps " << e->name();
        }
        EXPECT_GE(others, 13) << "the title, three cards, figures and captions, three buttons";
        // Nor is it read as a figure's caption: it starts more than a figure's height under each.
        for (const cr::Ref<cr::Label>& figure :
             {game.manager().LevelSuccessHurdleText, game.manager().LevelSuccessFaultText,
              game.manager().LevelSuccessTimeText}) {
            const auto f = game.ui->rectOf(figure->entity());
            ASSERT_TRUE(f.has_value());
            EXPECT_GT(label->min.y, f->max.y + (f->max.y - f->min.y))
                << "\"New best!\" reads as the caption of " << figure->entity().name();
        }
    }
}

// The check finds what it is there to find: the jump button moved under the banner, and onto the
// pause button, is reported.
TEST(ScreenLayoutCheck, ReportsAControlUnderTheBannerAndTwoThatOverlap) {
    test::GameOptions options;
    options.scene = "MainMenu";
    options.scenes = std::string(CR_CONTENT_DIR) + "/scenes";
    test::GameWorld game(options, "layout_check");
    game.ui->setVirtualScreen({800, 480});
    cr::keepBannerClear(*game.ui, *game.ads);
    game.frames(2);
    ASSERT_TRUE(game.ui->layoutProblems().empty());
    cr::Entity* play = game.find("Canvas/PlayButton");
    ASSERT_NE(play, nullptr);
    auto* rect = play->component<cr::ScreenRect>();
    rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
    rect->offset = {0.0f, 60.0f};  // below the bottom edge: into the banner and off the screen
    const auto problems = game.ui->layoutProblems();
    const auto mentions = [&](const std::string& piece) {
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(piece) != std::string::npos;
        });
    };
    EXPECT_TRUE(mentions("under the strip kept clear"));
    EXPECT_TRUE(mentions("leaves the safe area"));
    // "More apps" moved onto "Rate us".
    auto* moreApps = game.find("Canvas/MoreAppsButton")->component<cr::ScreenRect>();
    moreApps->offset.x -= 200.0f;
    bool overlap = false;
    for (const auto& p : game.ui->layoutProblems())
        overlap = overlap || (p.find("overlaps") != std::string::npos &&
                              p.find("MoreAppsButton") != std::string::npos);
    EXPECT_TRUE(overlap);
}

}  // namespace
}  // namespace game
