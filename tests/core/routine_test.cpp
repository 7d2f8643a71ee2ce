// Delayed routines: waits in game time, frames and frame ends; cancellation by their owner.
#include <gtest/gtest.h>

#include "test_support.h"

namespace cr {
namespace {

class Owner : public Component {};

Routine waitThenMark(double seconds, std::vector<std::uint64_t>& resumedAt, const World& world) {
    co_await waitSeconds(seconds);
    resumedAt.push_back(world.clock().frame());
}

Routine countFrames(int& counter) {
    for (;;) {
        ++counter;
        co_await waitNextFrame();
    }
}

Routine destroyOwnComponentThenGoOn(World& world, Component& self, std::vector<std::string>& log) {
    log.push_back("start");
    co_await waitNextFrame();
    world.destroy(self);  // ends this routine at its next wait
    log.push_back("same segment still runs");
    co_await waitNextFrame();
    log.push_back("must not run");
}

struct Fixture {
    World world;
    Entity* entity;
    Owner* owner;
    Fixture() {
        world.setLogToStderr(false);
        entity = &world.create("Owner");
        owner = &entity->add<Owner>();
    }
};

TEST(Routines, SecondsWaitFollowsGameTimeAndTheTimeScale) {
    struct Case {
        const char* what;
        double wait;
        std::vector<double> scales;  // time scale of each frame
        std::uint64_t expectedFrame;
    };
    // Frames last 0.1 s; the wait is issued after frame 1 ran at full speed (game time 0).
    const Case cases[] = {
        {"plain", 0.3, {1, 1, 1, 1, 1}, 4},
        {"paused in between", 0.3, {1, 0, 0, 1, 1, 1, 1}, 6},
        {"half speed", 0.2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 4},
        {"zero wait still waits a frame", 0.0, {1, 1}, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<std::uint64_t> resumed;
        f.world.runFrame(0.1);  // frame 1
        f.world.clock().setTimeScale(c.scales[0]);
        f.owner->startRoutine(waitThenMark(c.wait, resumed, f.world));
        for (std::size_t i = 1; i < c.scales.size() + 2; ++i) {
            f.world.clock().setTimeScale(c.scales[std::min(i, c.scales.size() - 1)]);
            f.world.runFrame(0.1);
        }
        ASSERT_EQ(resumed.size(), 1u) << c.what;
        EXPECT_EQ(resumed[0], c.expectedFrame) << c.what;
    }
}

TEST(Routines, TimeScaleZeroFreezesWaits) {
    Fixture f;
    std::vector<std::uint64_t> resumed;
    f.owner->startRoutine(waitThenMark(0.5, resumed, f.world));
    f.world.clock().setTimeScale(0.0);
    for (int i = 0; i < 100; ++i)
        f.world.runFrame(0.1);
    EXPECT_TRUE(resumed.empty());
    f.world.clock().setTimeScale(1.0);
    for (int i = 0; i < 6; ++i)
        f.world.runFrame(0.1);
    EXPECT_EQ(resumed.size(), 1u);
}

TEST(Routines, EndWithTheirOwner) {
    enum class Ending {
        DestroyComponent,
        DestroyObject,
        DeactivateObject,
        DeactivateParent,
        UnloadScene
    };
    for (Ending ending : {Ending::DestroyComponent, Ending::DestroyObject, Ending::DeactivateObject,
                          Ending::DeactivateParent, Ending::UnloadScene}) {
        World world;
        world.setLogToStderr(false);
        test::addScene(world, "A", 0, [](World& w) {
            Entity& parent = w.create("Parent");
            w.create("Child", &parent).add<Owner>();
        });
        test::addScene(world, "B", 1, [](World& w) { w.create("Other"); });
        ASSERT_TRUE(world.loadNow(0));
        Entity* child = world.findByName("Child");
        Owner* owner = child->component<Owner>();
        int counter = 0;
        owner->startRoutine(countFrames(counter));
        world.runFrame(0.1);
        const int before = counter;
        EXPECT_EQ(before, 2);
        switch (ending) {
            case Ending::DestroyComponent:
                world.destroy(*owner);
                break;
            case Ending::DestroyObject:
                world.destroy(*child);
                break;
            case Ending::DeactivateObject:
                child->setActive(false);
                break;
            case Ending::DeactivateParent:
                child->parent()->setActive(false);
                break;
            case Ending::UnloadScene:
                world.requestLoad(1);
                break;
        }
        for (int i = 0; i < 5; ++i)
            world.runFrame(0.1);
        EXPECT_EQ(counter, ending == Ending::UnloadScene ? before + 1 : before)
            << "ending " << static_cast<int>(ending);
        EXPECT_EQ(world.routines().size(), 0u);
    }
}

TEST(Routines, DisablingTheComponentDoesNotEndThem) {
    Fixture f;
    int counter = 0;
    f.owner->startRoutine(countFrames(counter));
    f.owner->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        f.world.runFrame(0.1);
    EXPECT_EQ(counter, 4);
}

TEST(Routines, ARoutineThatDestroysItsOwnerStopsAtItsNextWait) {
    Fixture f;
    std::vector<std::string> log;
    f.owner->startRoutine(destroyOwnComponentThenGoOn(f.world, *f.owner, log));
    for (int i = 0; i < 4; ++i)
        f.world.runFrame(0.1);
    const std::vector<std::string> expected = {"start", "same segment still runs"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(f.world.routines().size(), 0u);
}

TEST(Routines, AnInactiveOwnerCannotStartOne) {
    Fixture f;
    f.entity->setActive(false);
    int counter = 0;
    f.owner->startRoutine(countFrames(counter));
    f.world.runFrame(0.1);
    EXPECT_EQ(counter, 0);
}

TEST(Routines, RunFirstSegmentAtOnce) {
    Fixture f;
    int counter = 0;
    f.owner->startRoutine(countFrames(counter));
    EXPECT_EQ(counter, 1);
}

}  // namespace
}  // namespace cr
