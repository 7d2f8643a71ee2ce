/*
 * Tests the order, timing and shutdown of tasks posted to a TimerThread under both of its clocks.
 * With Ticks, a test posts tasks, moves time with advance() and calls waitIdle() before it looks
 * at what ran. With Steady, time passes by itself, so a test waits on a condition variable or uses
 * due times too far off to arrive.
 */
#include "platform/adsdk/timer_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cr::adsdk {
namespace {

using namespace std::chrono_literals;

TEST(TimerThread, RunsTasksByDueTimeThenPostOrderAndNeverEarly) {
    TimerThread timer(NetworkClock::Ticks);
    std::mutex mutex;
    std::vector<std::string> ran;
    // The returned task copies name, because it runs after record() has returned, and it locks
    // because the worker appends to the list the test thread reads.
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            ran.push_back(name);
        };
    };
    timer.post(2.0, record("a"));
    timer.post(1.0, record("b"));
    timer.post(1.0, record("c"));
    timer.post(3.0, record("d"));

    timer.advance(0.5);
    // This succeeds with all four tasks still queued: waitIdle() waits for due work, not for an
    // empty queue.
    ASSERT_TRUE(timer.waitIdle(10s));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(ran.empty());
    }
    // The clock jumps from 0.5 to 2.0, past two due times at once; b and c (1.0) must still run
    // before a (2.0), which was posted first.
    timer.advance(1.5);
    ASSERT_TRUE(timer.waitIdle(10s));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(ran, (std::vector<std::string>{"b", "c", "a"}));
    }
    timer.advance(1.0);
    ASSERT_TRUE(timer.waitIdle(10s));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "c", "a", "d"}));
    EXPECT_EQ(timer.pendingCount(), 0u);
}

// The game advances the tick clock every frame; the worker must sleep through all the frames in
// which nothing falls due, and still run the task on the frame that reaches it.
TEST(TimerThread, FramesWithNothingDueDoNotWakeTheWorker) {
    TimerThread timer(NetworkClock::Ticks);
    std::atomic<bool> ran{false};
    timer.post(10.0, [&] { ran = true; });
    ASSERT_TRUE(timer.waitIdle(10s));
    const std::uint64_t before = timer.wakeCount();
    // 590 frames of 1/60 s come to about 9.83 s, just short of the task's 10 s; the 0.5 s step
    // after the loop takes the clock to about 10.33.
    for (int frame = 0; frame < 590; ++frame) {
        timer.advance(1.0 / 60.0);
        ASSERT_TRUE(timer.waitIdle(10s));
    }
    // At most the wake for the post itself (if the worker had not seen it yet) and a spurious one.
    EXPECT_LE(timer.wakeCount() - before, 2u);
    EXPECT_FALSE(ran);
    timer.advance(0.5);
    ASSERT_TRUE(timer.waitIdle(10s));
    EXPECT_TRUE(ran);
}

TEST(TimerThread, TickClockIgnoresBadStepsAndSteadyClockIgnoresTicks) {
    TimerThread ticks(NetworkClock::Ticks);
    ticks.advance(-1.0);
    ticks.advance(std::numeric_limits<double>::quiet_NaN());
    ticks.advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(ticks.now(), 0.0);
    ticks.advance(0.25);
    EXPECT_EQ(ticks.now(), 0.25);

    TimerThread steady(NetworkClock::Steady);
    const double before = steady.now();
    steady.advance(1000.0);
    EXPECT_LT(steady.now() - before, 1000.0);
}

TEST(TimerThread, SteadyClockRunsTasksOnItsOwnThread) {
    TimerThread timer(NetworkClock::Steady);
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::thread::id> ranOn;
    timer.post(timer.now() + 0.005, [&] {
        std::lock_guard lock(mutex);
        ranOn = std::this_thread::get_id();
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping, so a task that ran before this wait is not missed.
    ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return ranOn.has_value(); }));
    EXPECT_NE(*ranOn, std::this_thread::get_id());
}

TEST(TimerThread, StopJoinsAndDropsPendingTasks) {
    const auto token = std::make_shared<int>(0);
    bool ran = false;
    {
        TimerThread timer(NetworkClock::Steady);
        timer.post(timer.now() + 1e6, [token, &ran] { ran = true; });
        timer.post(1e300, [token, &ran] { ran = true; });  // past any clock's range
        EXPECT_EQ(token.use_count(), 3);
        timer.stop();
        EXPECT_EQ(token.use_count(), 1);  // the dropped tasks released what they held
        // This task is already due, so it would run if a stopped timer still took tasks.
        timer.post(0.0, [token, &ran] { ran = true; });
        EXPECT_EQ(timer.pendingCount(), 0u);
        EXPECT_TRUE(timer.waitIdle(0ms));
    }
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace cr::adsdk
