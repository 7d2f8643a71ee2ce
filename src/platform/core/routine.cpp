#include "platform/core/routine.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/game_clock.h"

namespace cr {

namespace {
constexpr double kTolerance = 1e-9;
}

void Routine::promise_type::unhandled_exception() noexcept {
    // A routine must not throw; an escaped exception is a programming error.
    std::fputs("fatal: an exception escaped a delayed routine\n", stderr);
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was never started is still suspended at its start: safe to destroy.
    if (handle_) handle_.destroy();
}

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& promise = h.promise();
    promise.wait.kind = kind;
    if (promise.scheduler) {
        const GameClock& clock = promise.scheduler->clock();
        promise.wait.issuedFrame = clock.frame();
        const bool chained = kind == WaitKind::Seconds && promise.plannedEnd.has_value();
        promise.wait.until = (chained ? *promise.plannedEnd : clock.gameTime()) + seconds;
    }
    promise.plannedEnd.reset();  // only the first wait of a run can follow on directly
}

RoutineScheduler::~RoutineScheduler() {
    cancelAll();
}

void RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().scheduler = this;
    entries_.push_back(std::make_unique<Entry>(Entry{h, owner}));
    run(*entries_.back());
}

void RoutineScheduler::run(Entry& entry, std::optional<double> plannedEnd) {
    if (entry.cancelled || !entry.handle || entry.handle.done()) return;
    entry.handle.promise().wait = {};
    entry.handle.promise().plannedEnd = plannedEnd;
    entry.running = true;
    ++depth_;
    entry.handle.resume();
    --depth_;
    entry.running = false;
    if (entry.cancelled || entry.handle.done()) destroy(entry);
}

void RoutineScheduler::destroy(Entry& entry) {
    if (entry.handle && !entry.running) {
        entry.handle.destroy();
        entry.handle = {};
    }
    entry.cancelled = true;
}

void RoutineScheduler::resumeDue() {
    const std::uint64_t frame = clock_.frame();
    const double now = clock_.gameTime();
    const std::optional<double> previous = previousPass_;
    previousPass_ = now;
    // Routines started during this pass are appended and are not due before the next frame.
    const std::size_t count = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.cancelled || !e.handle) continue;
        const RoutineWait& w = e.handle.promise().wait;
        if (w.issuedFrame >= frame) continue;
        if (w.kind == WaitKind::NextFrame) {
            run(e);
        } else if (w.kind == WaitKind::Seconds && now + kTolerance >= w.until) {
            // Over in this frame, not already before it (a wait shorter than a frame, or one
            // chained to an end long past): only then does the next wait follow on from its end.
            const bool overJustNow = !previous || *previous + kTolerance < w.until;
            run(e, overJustNow ? std::optional<double>(w.until) : std::nullopt);
        }
    }
    --depth_;
    compact();
}

void RoutineScheduler::resumeEndOfFrame() {
    const std::uint64_t frame = clock_.frame();
    const std::size_t count = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.cancelled || !e.handle) continue;
        const RoutineWait& w = e.handle.promise().wait;
        if (w.kind == WaitKind::EndOfFrame && w.issuedFrame <= frame) run(e);
    }
    --depth_;
    compact();
}

void RoutineScheduler::cancelOwnedBy(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner == owner && !e->cancelled) destroy(*e);
    }
    compact();
}

void RoutineScheduler::cancelAll() {
    for (auto& e : entries_)
        destroy(*e);
    compact();
}

std::size_t RoutineScheduler::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const auto& e) { return !e->cancelled && e->handle; }));
}

void RoutineScheduler::compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const auto& e) { return e->cancelled && !e->handle; });
}

}  // namespace cr
