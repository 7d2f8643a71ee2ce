// The phone's life cycle on a ride: the system takes the game away (focus lost, minimised, sent
// to the background) and gives it back; memory runs short.
#include <gtest/gtest.h>

#include "game_world.h"
#include "platform/app/life_cycle.h"
#include "platform/storage/pref_store.h"

namespace game {
namespace {

using cr::render::LifeCycleChange;

class LifeCycleRide : public ::testing::Test {
  protected:
    void SetUp() override {
        lifeCycle = &cr::installLifeCycle(game.world);
        audio = game.world.system<cr::AudioSystem>();
        game.world.prefs().set("UnlockedLevels", 3);
        game.frames(1);  // the level sets up and opens its briefing
    }
    bool pausePanelShown() { return game.find("Canvas/PausePanel")->activeInHierarchy(); }
    bool lastLifeCyclePaused() {
        for (auto it = game.world.trace().lines().rbegin(); it != game.world.trace().lines().rend();
             ++it) {
            if ((*it)["event"] == "life_cycle" && (*it)["change"] == "away")
                return (*it)["paused"].get<bool>();
        }
        return false;
    }

    test::GameWorld game;
    cr::LifeCycle* lifeCycle = nullptr;
    cr::AudioSystem* audio = nullptr;
};

TEST_F(LifeCycleRide, ARideThatLosesFocusComesBackPausedWithNothingLost) {
    game.closeBriefing();
    game.stick(0, 1);
    game.seconds(1.5);
    ASSERT_FALSE(pausePanelShown());
    const int requestsBefore = game.interstitialRequests();

    // Focus lost, then minimised, then sent to the background: one pause, as the button does it.
    lifeCycle->handle(LifeCycleChange::Away);
    lifeCycle->handle(LifeCycleChange::Away);
    lifeCycle->handle(LifeCycleChange::Away);
    game.frames(1);
    EXPECT_TRUE(pausePanelShown());
    EXPECT_TRUE(lastLifeCyclePaused());
    EXPECT_EQ(game.interstitialRequests(), requestsBefore + 1);
    EXPECT_TRUE(audio->device().paused());
    EXPECT_EQ(game.world.clock().timeScale(), 1.0);  // the pause button does not change it either
    const std::string clockAtPause = game.text("Canvas/TimeText");

    // Were the process ended now, the stored progress is already on disk.
    cr::PrefStore onDisk(game.folder, [](const std::string&) {});
    EXPECT_EQ(onDisk.get("UnlockedLevels"), 3);

    // Back again: sound goes on, the game waits for the player.
    game.seconds(2);
    lifeCycle->handle(LifeCycleChange::Back);
    game.seconds(2);
    EXPECT_FALSE(audio->device().paused());
    EXPECT_TRUE(pausePanelShown());
    EXPECT_EQ(game.text("Canvas/TimeText"), clockAtPause);

    std::string why;
    ASSERT_TRUE(game.ui->click("ResumeButton", why)) << why;
    game.seconds(2);
    EXPECT_FALSE(pausePanelShown());
    EXPECT_NE(game.text("Canvas/TimeText"), clockAtPause);
}

TEST_F(LifeCycleRide, AwayWithNoRideInProgressOnlyStopsTheSound) {
    // The objective briefing is up: the in-play buttons are hidden, so there is nothing to pause.
    game.frames(2);
    lifeCycle->handle(LifeCycleChange::Away);
    game.frames(1);
    EXPECT_FALSE(pausePanelShown());
    EXPECT_FALSE(lastLifeCyclePaused());
    EXPECT_TRUE(audio->device().paused());
    lifeCycle->handle(LifeCycleChange::Back);
    EXPECT_FALSE(audio->device().paused());
    // The briefing is still there to be closed.
    game.closeBriefing();
}

TEST_F(LifeCycleRide, LowMemoryLetsGoOfSoundsNotPlayingAndTheyComeBack) {
    game.closeBriefing();
    game.frames(2);
    // Make a clip that nothing plays: it is only held by the cache.
    ASSERT_NE(audio->clip("chime"), nullptr);
    lifeCycle->handle(LifeCycleChange::LowMemory);
    const auto& last = game.world.trace().lines().back();
    ASSERT_EQ(last["event"], "caches_released");
    EXPECT_GE(last["count"].get<int>(), 1);
    // The background loop is playing: it stays, and a released one is made again on demand.
    EXPECT_NE(audio->clip("chime"), nullptr);
    game.frames(10);
    EXPECT_FALSE(pausePanelShown());
}

}  // namespace
}  // namespace game
