// Knocked poles on the shipped courses: the horse riding through a fence knocks its poles out of
// their cups, they fall and come to rest on the ground, the fault is counted by the zone alone,
// and a restart brings the poles back. A course nobody knocks has no falling bodies at all.
#include <gtest/gtest.h>

#include <map>

#include "fence_rig.h"
#include "platform/physics/loose_pole.h"
#include "platform/render/mesh_visual.h"

namespace game::test {
namespace {

using measure::FenceRig;
using measure::JumpPath;

const auto k60fps = [](int) { return 1.0 / 60.0; };

std::vector<cr::LoosePole*> polesOf(cr::Entity& fence) {
    std::vector<cr::LoosePole*> poles;
    for (std::size_t i = 0; i < fence.childCount(); ++i) {
        if (auto* pole = fence.child(i)->component<cr::LoosePole>()) poles.push_back(pole);
    }
    return poles;
}

std::size_t looseBodies(cr::World& world) {
    return world.system<cr::PhysicsSystem>()->collisionWorld().looseCount();
}

TEST(FallingPoles, ACleanJumpAndTheRideUpToItMakeNoBodies) {
    FenceRig rig(CR_CONTENT_DIR, 1, 1);
    ASSERT_EQ(polesOf(*rig.fence(1)).size(), 2u);
    EXPECT_TRUE(rig.jumpAt(1, JumpPath::SpaceKey, 3.9f, k60fps).clean());
    EXPECT_EQ(looseBodies(rig.world), 0u);
    for (cr::LoosePole* pole : polesOf(*rig.fence(1))) {
        EXPECT_FALSE(pole->isLoose());
        EXPECT_TRUE(pole->entity().component<cr::MeshVisual>()->isStatic) << "left the batch";
    }
}

TEST(FallingPoles, AKnockedFenceFallsWhileOnlyTheZoneCounts) {
    FenceRig rig(CR_CONTENT_DIR, 1, 1);
    cr::Entity& fence = *rig.fence(1);
    cr::Entity* knock = rig.world.findByPath(rig.fencePath(1) + "/Knock");
    ASSERT_NE(knock, nullptr);
    const glm::vec3 zoneAt = knock->position();
    const auto poles = polesOf(fence);
    ASSERT_EQ(poles.size(), 2u);
    std::map<cr::LoosePole*, float> inCups;
    for (cr::LoosePole* pole : poles)
        inCups[pole] = pole->entity().position().y;

    // Riding through: one fault, from the zone.
    EXPECT_EQ(rig.jumpAt(1, JumpPath::SpaceKey, -1.0f, k60fps).zones,
              std::vector<std::string>{"Knock"});
    EXPECT_EQ(rig.manager().FaultCounter, 1);
    EXPECT_EQ(looseBodies(rig.world), 2u) << "only the knocked fence's poles fall";
    rig.world.controls().setStickOverride("CharacterMove", {0.0f, 0.0f});  // stands and watches
    for (cr::LoosePole* pole : poles) {
        EXPECT_TRUE(pole->isLoose());
        EXPECT_FALSE(pole->entity().component<cr::MeshVisual>()->isStatic);
    }

    // Within a few seconds both lie still on the ground, out of their cups.
    int frames = 0;
    const auto resting = [&] {
        return std::all_of(poles.begin(), poles.end(), [](auto* p) { return p->isResting(); });
    };
    while (!resting() && frames < 6 * 60) {
        rig.world.runFrame(1.0 / 60.0);
        ++frames;
    }
    ASSERT_TRUE(resting()) << "still moving 6 s after the knock";
    for (cr::LoosePole* pole : poles) {
        const float y = pole->entity().position().y;
        EXPECT_LT(y, 0.15f) << pole->entity().name() << " was at " << inCups[pole];
        EXPECT_GT(y, 0.0f) << pole->entity().name() << " sank into the ground";
    }
    // Their fall and their landing counted nothing, and the fence's zones stayed put.
    EXPECT_EQ(rig.manager().FaultCounter, 1);
    EXPECT_EQ(knock->position(), zoneAt);
    EXPECT_EQ(knock->tag(), "Fault");
}

TEST(FallingPoles, ARestartPutsEveryPoleBack) {
    FenceRig rig(CR_CONTENT_DIR, 1, 1);
    std::map<std::string, glm::vec3> inCups;
    for (cr::LoosePole* pole : polesOf(*rig.fence(1)))
        inCups[pole->entity().path()] = pole->entity().position();
    rig.jumpAt(1, JumpPath::SpaceKey, -1.0f, k60fps);
    ASSERT_EQ(looseBodies(rig.world), 2u);

    std::string why;
    rig.world.findByPath("Canvas/PausePanel")->setActive(true);
    ASSERT_TRUE(rig.ui->click("PauseRestart", why)) << why;
    for (int i = 0; i < 3; ++i)
        rig.world.runFrame(1.0 / 60.0);
    EXPECT_EQ(looseBodies(rig.world), 0u);
    EXPECT_EQ(rig.world.system<cr::PhysicsSystem>()->loosePoleCount(), 0u);
    const auto poles = polesOf(*rig.fence(1));
    ASSERT_EQ(poles.size(), 2u);
    for (cr::LoosePole* pole : poles) {
        EXPECT_FALSE(pole->isLoose());
        EXPECT_EQ(pole->entity().position(), inCups[pole->entity().path()])
            << pole->entity().path();
    }
}

}  // namespace
}  // namespace game::test
