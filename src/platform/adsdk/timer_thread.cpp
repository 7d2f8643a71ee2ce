#include "platform/adsdk/timer_thread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cr::adsdk {
namespace {

// A steady-clock wait is split into chunks of at most this, so a huge due time cannot overflow
// the clock's duration type.
constexpr double kMaxWaitSeconds = 3600.0;
constexpr double kNothingDue = std::numeric_limits<double>::infinity();

}  // namespace

TimerThread::TimerThread(NetworkClock clock)
    : clock_(clock),
      start_(std::chrono::steady_clock::now()),
      nextDue_(kNothingDue),
      thread_([this] { run(); }) {}

TimerThread::~TimerThread() {
    stop();
}

double TimerThread::now() const {
    return readClock();
}

// Takes no lock: the tick count is atomic and the steady clock's start never changes.
double TimerThread::readClock() const {
    if (clock_ == NetworkClock::Ticks) return ticks_.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TimerThread::nextDueChangedLocked() {
    nextDue_.store(tasks_.empty() ? kNothingDue : tasks_.begin()->first);
}

void TimerThread::post(double dueSeconds, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !task) return;
        tasks_.emplace(std::isnan(dueSeconds) ? 0.0 : dueSeconds, std::move(task));
        nextDueChangedLocked();
    }
    wake_.notify_one();
}

void TimerThread::advance(double seconds) {
    if (clock_ != NetworkClock::Ticks || !std::isfinite(seconds) || seconds <= 0.0) return;
    const double now = ticks_.fetch_add(seconds) + seconds;
    // The worker stores the next due time before it reads the clock, and this reads the due
    // time after moving the clock: one of the two sees the other's change, so either the worker
    // finds the task due, or this wakes it.
    if (now < nextDue_.load()) return;
    {
        // Taking the lock once means the worker is either asleep (and gets the notification) or
        // has not yet read the clock (and will see the new time).
        std::lock_guard lock(mutex_);
    }
    wake_.notify_one();
}

bool TimerThread::isIdle() const {
    if (stopping_) return true;
    // The due time first: the worker marks a task running before it moves the due time on.
    return nextDue_.load() > readClock() && !running_.load();
}

bool TimerThread::waitIdle(std::chrono::milliseconds timeout) {
    if (isIdle()) return true;  // the usual frame: nothing due, nothing running, no lock
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return isIdle(); });
}

std::size_t TimerThread::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void TimerThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::multimap<double, Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
        nextDueChangedLocked();
    }
    // `dropped` is destroyed here, outside the lock, in case a task's captures do work on release.
}

void TimerThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            ++wakes_;
            continue;
        }
        const auto first = tasks_.begin();
        const double now = readClock();
        if (first->first <= now) {
            Task task = std::move(first->second);
            running_ = true;
            tasks_.erase(first);
            nextDueChangedLocked();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            running_ = false;
            idle_.notify_all();
            continue;
        }
        if (clock_ == NetworkClock::Ticks) {
            wake_.wait(lock);
        } else {
            const double wait = std::min(first->first - now, kMaxWaitSeconds);
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
        }
        ++wakes_;
    }
}

}  // namespace cr::adsdk
