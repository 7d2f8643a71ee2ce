// The shipped play scene: its jumps can be cleared, and riding through them is a fault.
#include <gtest/gtest.h>

#include "game_world.h"

namespace game {
namespace {

// Rides level 1 of content/scenes/play.json straight at its first jump (its poles at z = 16) and
// returns the zones of that jump the horse touched, in order. A negative `launchZ` rides through.
std::vector<std::string> rideAtTheFirstJump(float launchZ) {
    StaticVariables::restoreInitialValues();
    cr::setContentFolder(CR_CONTENT_DIR);
    cr::registerContentKinds(CR_CONTENT_DIR);
    cr::World world;
    world.setLogToStderr(false);
    world.trace().openInMemory();
    std::string errors;
    EXPECT_TRUE(cr::loadBuildList(std::string(CR_CONTENT_DIR) + "/scenes/build_list.json",
                                  world.sceneList(), errors))
        << errors;
    cr::UiSystem& ui = cr::installUi(world, nullptr);
    cr::installPhysics(world);
    cr::installAnimation(world);
    cr::installAudio(world, false);
    EXPECT_TRUE(world.loadNow("Play"));
    world.runFrame(1.0 / 60.0);
    std::string why;
    EXPECT_TRUE(ui.click("OkButton", why)) << why;
    for (int i = 0; i < 30; ++i)
        world.runFrame(1.0 / 60.0);
    GameManager* manager = GameManager::Instance(world);
    cr::Entity& rider = *manager->_player;
    world.controls().setStickOverride("CharacterMove", {0.0f, 1.0f});
    bool jumped = launchZ < 0.0f;
    for (int i = 0; i < 200; ++i) {
        if (!jumped && rider.position().z >= launchZ) {
            manager->Jump();
            jumped = true;
        }
        world.runFrame(1.0 / 60.0);
    }
    std::vector<std::string> zones;
    for (const auto& line : world.trace().lines()) {
        if (line["event"] != "contact") continue;
        const std::string object = line["object"];
        if (object.rfind("Courses/Course1/Jump1/", 0) == 0)
            zones.push_back(object.substr(object.rfind('/') + 1));
    }
    return zones;
}

TEST(ShippedCourse, AJumpTakenFourUnitsOutClearsThePolesCleanly) {
    EXPECT_EQ(rideAtTheFirstJump(12.0f), (std::vector<std::string>{"Clear"}));
}

TEST(ShippedCourse, RidingThroughKnocksThePoles) {
    EXPECT_EQ(rideAtTheFirstJump(-1.0f), (std::vector<std::string>{"Knock"}));
}

TEST(ShippedCourse, AJumpTakenTooLateStillKnocks) {
    const auto zones = rideAtTheFirstJump(15.0f);
    EXPECT_NE(std::find(zones.begin(), zones.end(), "Knock"), zones.end());
}

}  // namespace
}  // namespace game
