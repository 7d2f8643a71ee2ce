#include "platform/adsdk/timer_thread.h"

#include <algorithm>
#include <cmath>

namespace cr::adsdk {
namespace {

// A steady-clock wait is split into chunks of at most this, so a huge due time cannot overflow
// the clock's duration type.
constexpr double kMaxWaitSeconds = 3600.0;

}  // namespace

TimerThread::TimerThread(NetworkClock clock)
    : clock_(clock), start_(std::chrono::steady_clock::now()), thread_([this] { run(); }) {}

TimerThread::~TimerThread() {
    stop();
}

double TimerThread::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

double TimerThread::nowLocked() const {
    if (clock_ == NetworkClock::Ticks) return ticks_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TimerThread::post(double dueSeconds, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !task) return;
        tasks_.emplace(std::isnan(dueSeconds) ? 0.0 : dueSeconds, std::move(task));
    }
    wake_.notify_one();
}

void TimerThread::advance(double seconds) {
    if (clock_ != NetworkClock::Ticks || !std::isfinite(seconds) || seconds <= 0.0) return;
    {
        std::lock_guard lock(mutex_);
        ticks_ += seconds;
    }
    wake_.notify_one();
}

bool TimerThread::idleLocked() const {
    if (stopping_) return true;
    return !running_ && (tasks_.empty() || tasks_.begin()->first > nowLocked());
}

bool TimerThread::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return idleLocked(); });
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
    }
    // `dropped` is destroyed here, outside the lock, in case a task's captures do work on release.
}

void TimerThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto first = tasks_.begin();
        const double now = nowLocked();
        if (first->first <= now) {
            Task task = std::move(first->second);
            tasks_.erase(first);
            running_ = true;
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
    }
}

}  // namespace cr::adsdk
