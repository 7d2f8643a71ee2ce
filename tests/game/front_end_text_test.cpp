// The shipped screens read on a small phone: at 800x480 no text is drawn under 14 pixels, and on
// both result panels each figure has a caption of its own right under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game_world.h"
#include "platform/ui/label.h"

namespace game {
namespace {

constexpr float kSmallestText = 14.0f;

class SmallScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<test::GameWorld>(test::shippedFromTheMenu(), "small_screen");
        game->ui->setVirtualScreen({800, 480});
        game->frames(2);
    }
    // Every text on the screen now at least kSmallestText pixels high; `where` names the moment.
    void expectReadable(const std::string& where) {
        int texts = 0;
        for (const cr::UiDrawCommand& c : game->ui->drawList()) {
            if (c.kind != cr::UiDrawCommand::Kind::Text || c.text.empty()) continue;
            ++texts;
            const cr::Entity* e = c.object.get();
            EXPECT_GE(c.pixelSize, kSmallestText)
                << where << ": \"" << c.text << "\" (" << (e ? e->name() : "?") << ")";
        }
        EXPECT_GT(texts, 0) << where << ": nothing written";
    }
    // From the main menu to the briefing of level 1.
    void rideToTheBriefing() { ASSERT_TRUE(game->menuToTheBriefing()); }
    std::unique_ptr<test::GameWorld> game;
};

TEST_F(SmallScreen, EveryScreenWritesItsTextAtLeastFourteenPixelsHigh) {
    expectReadable("main menu");
    ASSERT_TRUE(game->press("PlayButton"));
    ASSERT_TRUE(game->reach("AnimalSelection"));
    expectReadable("animal selection");
    ASSERT_TRUE(game->press("GoButton"));
    ASSERT_TRUE(game->reach("LevelSelection"));
    expectReadable("level selection");
    ASSERT_TRUE(game->press("Level1"));
    ASSERT_TRUE(game->reach("Play"));
    game->seconds(4);  // the briefing's text is typed out
    expectReadable("objective briefing");
    ASSERT_TRUE(game->press("OkButton"));
    game->frames(3);
    expectReadable("riding");
    ASSERT_TRUE(game->press("PauseButton"));
    game->frames(3);
    expectReadable("pause panel");
    ASSERT_TRUE(game->press("ResumeButton"));
    for (const char* panel : {"Canvas/FailPanel", "Canvas/SuccessPanel"}) {
        game->find(panel)->setActive(true);
        game->frames(1);
        expectReadable(panel);
        game->find(panel)->setActive(false);
    }
}

// Under each of the three figures of a result panel sits exactly one caption: a label that is no
// figure, starts below the figure's middle and no more than a figure's height below its bottom,
// and is centred within the figure's width. No caption serves two figures.
TEST_F(SmallScreen, EachResultFigureHasItsOwnCaptionRightUnderIt) {
    rideToTheBriefing();
    if (HasFatalFailure()) return;
    GameManager& gm = game->manager();
    const struct {
        const char* panel;
        std::vector<cr::Ref<cr::Label>> figures;
    } panels[] = {
        {"Canvas/FailPanel", {gm.LevelFailHurdleText, gm.LevelFailFaultText, gm.LevelFailTimeText}},
        {"Canvas/SuccessPanel",
         {gm.LevelSuccessHurdleText, gm.LevelSuccessFaultText, gm.LevelSuccessTimeText}},
    };
    for (const auto& p : panels) {
        cr::Entity* panel = game->find(p.panel);
        ASSERT_NE(panel, nullptr) << p.panel;
        panel->setActive(true);
        game->frames(1);
        std::vector<const cr::Entity*> labels;  // every label of the panel that is not a figure
        for (const cr::UiDrawCommand& c : game->ui->drawList()) {
            const cr::Entity* e = c.object.get();
            if (c.kind != cr::UiDrawCommand::Kind::Text || !e || c.text.empty()) continue;
            const bool isFigure = std::any_of(p.figures.begin(), p.figures.end(), [&](auto& f) {
                return f.get() && &f.get()->entity() == e;
            });
            if (!isFigure) labels.push_back(e);
        }
        std::vector<const cr::Entity*> used;
        for (const auto& figureRef : p.figures) {
            const cr::Label* figure = figureRef.get();
            ASSERT_NE(figure, nullptr) << p.panel << ": a figure label is not set";
            const auto f = game->ui->rectOf(figure->entity());
            ASSERT_TRUE(f.has_value()) << figure->entity().name();
            const float height = f->max.y - f->min.y;
            std::vector<const cr::Entity*> under;
            for (const cr::Entity* e : labels) {
                const auto r = game->ui->rectOf(*e);
                if (!r) continue;
                const float centreX = (r->min.x + r->max.x) / 2;
                const bool below =
                    r->min.y >= (f->min.y + f->max.y) / 2 && r->min.y <= f->max.y + height;
                if (below && centreX > f->min.x && centreX < f->max.x) under.push_back(e);
            }
            ASSERT_EQ(under.size(), 1u)
                << p.panel << ": captions under " << figure->entity().name();
            EXPECT_EQ(std::count(used.begin(), used.end(), under[0]), 0)
                << p.panel << ": " << under[0]->name() << " captions two figures";
            used.push_back(under[0]);
        }
        panel->setActive(false);
    }
}

}  // namespace
}  // namespace game
