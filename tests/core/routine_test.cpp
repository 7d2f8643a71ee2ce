// Delayed routines: waits in game time, frames and frame ends; cancellation by their owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Waits `seconds` `count` times in a row and notes the game time of each resume.
Routine waitInARow(double seconds, int count, std::vector<double>& resumedAt, const World& world) {
    for (int i = 0; i < count; ++i) {
        co_await waitSeconds(seconds);
        resumedAt.push_back(world.clock().gameTime());
    }
}

// What happens between two Seconds waits.
enum class Between { Nothing, NextFrame, ShortWaits };

// Waits 0.25 s, then (after what `between` says) 0.25 s again; notes the game time of each resume
// from a 0.25 s wait and of the second wait's issue.
Routine twoWaits(Between between, std::vector<double>& at, const World& world) {
    co_await waitSeconds(0.25);
    at.push_back(world.clock().gameTime());
    if (between == Between::NextFrame) co_await waitNextFrame();
    if (between == Between::ShortWaits) {
        for (int i = 0; i < 5; ++i)
            co_await waitSeconds(0.01);  // each shorter than a frame
    }
    at.push_back(world.clock().gameTime());
    co_await waitSeconds(0.25);
    at.push_back(world.clock().gameTime());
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

// Seconds waits in a row end at multiples of the wait (in the first frame at or after each), not
// a part of a frame later for each one.
TEST(Routines, SecondsWaitsInARowKeepToTheirPlannedEnds) {
    struct Case {
        double frame;
        double wait;
        int count;
    };
    const Case cases[] = {{1.0 / 60.0, 0.08, 30},
                          {1.0 / 30.0, 0.08, 30},
                          {0.1, 0.25, 12},
                          {0.02, 0.08, 30},
                          {0.1, 0.05, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frames of " + std::to_string(c.frame) + " s, waits of " +
                     std::to_string(c.wait) + " s");
        Fixture f;
        std::vector<double> resumed;
        f.owner->startRoutine(waitInARow(c.wait, c.count, resumed, f.world));  // game time 0
        for (int i = 0; i < static_cast<int>(std::max(c.wait, c.frame) * c.count / c.frame) + 3;
             ++i)
            f.world.runFrame(c.frame);
        ASSERT_EQ(resumed.size(), static_cast<std::size_t>(c.count));
        for (int k = 1; k <= c.count; ++k) {
            const double planned = k * c.wait;
            // A wait always lasts into the next frame: waits shorter than a frame take one each.
            const double due = std::max(planned, k * c.frame);
            EXPECT_GE(resumed[k - 1], due - 1e-9) << "wait " << k;
            EXPECT_LT(resumed[k - 1], due + c.frame - 1e-9) << "wait " << k;
        }
    }
}

// Only a Seconds wait issued right where the previous one ended follows on from its planned end.
TEST(Routines, AWaitFollowsOnOnlyFromTheEndOfTheWaitJustBefore) {
    struct Case {
        const char* what;
        Between between;
        std::vector<double> expected;  // first resume, second issue, second resume
    };
    // Frames of 0.1 s: the first 0.25 s wait is over at 0.3, 0.05 s late.
    const Case cases[] = {
        {"straight on: from 0.25", Between::Nothing, {0.3, 0.3, 0.5}},
        {"after a next-frame wait: from its issue", Between::NextFrame, {0.3, 0.4, 0.7}},
        // The short waits end at 0.4, 0.5, ... each a frame late: 0.25 s from the last of them.
        {"after waits shorter than a frame: never early", Between::ShortWaits, {0.3, 0.8, 1.1}},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<double> at;
        f.owner->startRoutine(twoWaits(c.between, at, f.world));
        for (int i = 0; i < 14; ++i)
            f.world.runFrame(0.1);
        ASSERT_EQ(at.size(), 3u) << c.what;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(at[i], c.expected[i], 1e-9) << c.what << ", time " << i;
    }
}

// The first wait of a routine started in the middle of a frame counts from then, and waits that
// follow on keep to game time through a pause.
TEST(Routines, WaitsInARowCountFromTheStartAndStopWhileFrozen) {
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.world.runFrame(0.1);  // game time 0.2 in frame 3
    std::vector<double> resumed;
    f.owner->startRoutine(waitInARow(0.25, 4, resumed, f.world));
    for (int i = 0; i < 20; ++i) {
        f.world.clock().setTimeScale(i >= 4 && i < 9 ? 0.0 : 1.0);
        f.world.runFrame(0.1);
    }
    // Due at 0.45, 0.7, 0.95 and 1.2 of game time: resumed at 0.5, 0.7, 1.0, 1.2.
    const std::vector<double> expected = {0.5, 0.7, 1.0, 1.2};
    ASSERT_EQ(resumed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(resumed[i], expected[i], 1e-9) << i;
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
