#pragma once
// A worker thread with a timed queue: each task runs on the worker once the clock reaches its
// due time, earliest first, tasks due at the same time in the order they were posted.
// The clock is either the steady clock or a tick clock moved only by advance(), so tests and
// headless runs decide exactly when time passes.
//
// The worker sleeps until its earliest task falls due and is woken only when a task is posted or
// the tick clock reaches that time: advancing the clock every frame takes no lock and wakes
// nothing while nothing falls due, and so does waitIdle() when nothing is due or running.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/adsdk/network_clock.h"

namespace cr::adsdk {

class TimerThread {
  public:
    using Task = std::function<void()>;

    explicit TimerThread(NetworkClock clock);
    ~TimerThread();
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    NetworkClock clock() const { return clock_; }
    // Seconds since the thread was made, on its clock. Any thread.
    double now() const;
    // Runs `task` on the worker once now() >= dueSeconds. Dropped after stop(). Any thread.
    void post(double dueSeconds, Task task);
    // Moves the tick clock forward; ignored on the steady clock and for non-positive or
    // non-finite steps.
    void advance(double seconds);
    // Waits until no task that is due now is still queued or running. False on time-out.
    bool waitIdle(std::chrono::milliseconds timeout);
    std::size_t pendingCount() const;
    // How many times the worker has woken from a wait, for checking that it sleeps. Any thread.
    std::uint64_t wakeCount() const { return wakes_.load(); }
    // Wakes the worker, joins it and drops the tasks not yet run. Must not be called from a task.
    void stop();

  private:
    double readClock() const;
    bool isIdle() const;
    void nextDueChangedLocked();
    void run();

    const NetworkClock clock_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::multimap<double, Task> tasks_;  // by due time; equal keys keep insertion order
    // Read without the lock on the game's side; written with it held, except ticks_.
    std::atomic<double> ticks_{0.0};
    std::atomic<double> nextDue_;  // due time of tasks_'s first task; infinity when empty
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> wakes_{0};
    std::thread thread_;  // last: starts after everything above is set up
};

}  // namespace cr::adsdk
