#pragma once
// Delayed routines: C++20 coroutines that a component starts and the world resumes between frames.
//
//   cr::Routine Blink::flash() {
//       light->setActive(true);
//       co_await cr::waitSeconds(0.5);   // half a second of game time
//       light->setActive(false);
//   }
//   ... startRoutine(flash());
//
// Write routines as free functions or plain member functions, never as capturing lambdas (a
// lambda's captures die with the lambda object, before the routine finishes).
//
// One scheduler owns every routine frame and destroys a frame only while it is suspended: a
// routine cancelled while it runs (its owner destroyed from inside it) is destroyed as soon as
// it next suspends or finishes.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace cr {

class Component;
class GameClock;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;  // game time at which a Seconds wait is over
    std::uint64_t issuedFrame = 0;
};

class RoutineScheduler;

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        RoutineScheduler* scheduler = nullptr;
        // While the routine runs on from a Seconds wait that fell due in this frame: that wait's
        // planned end. A Seconds wait issued in the same run counts from it, so waits in a row
        // keep to their plan instead of each losing the rest of the frame it ended in.
        std::optional<double> plannedEnd;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the frame over to the scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Awaitables.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// Waits `seconds` of game time (stops while the time scale is 0). Always lasts at least until the
// next frame. It counts from now, except when it directly follows the end of another Seconds wait
// of the same routine (issued in the run that wait's end resumed, in the first frame that wait
// was over): then it counts from that wait's planned end, so n waits of s seconds end at n * s
// (to within a frame) rather than a part of a frame later for each.
inline WaitAwaiter waitSeconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
// Waits until the routines phase of the next frame.
inline WaitAwaiter waitNextFrame() {
    return {WaitKind::NextFrame, 0.0};
}
// Waits until the end of the current frame, after it has been rendered.
inline WaitAwaiter waitEndOfFrame() {
    return {WaitKind::EndOfFrame, 0.0};
}

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const GameClock& clock) : clock_(clock) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Starts a routine owned by `owner`: runs it now up to its first wait.
    void start(Component* owner, Routine routine);
    // Resumes routines whose Seconds or NextFrame waits are over.
    void resumeDue();
    // Resumes routines waiting for the end of this frame.
    void resumeEndOfFrame();
    // Ends every routine of `owner` unfinished.
    void cancelOwnedBy(const Component* owner);
    void cancelAll();

    std::size_t size() const;
    const GameClock& clock() const { return clock_; }

  private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        bool running = false;
        bool cancelled = false;
    };
    // `plannedEnd`: the planned end of the Seconds wait this run resumes from, when it fell due
    // in this frame (see waitSeconds).
    void run(Entry& entry, std::optional<double> plannedEnd = std::nullopt);
    void destroy(Entry& entry);
    void compact();

    const GameClock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    int depth_ = 0;  // nesting of resumes; compaction waits until the outermost returns
    // Game time of the latest resumeDue pass: a wait whose end was not after it had been over
    // before this frame.
    std::optional<double> previousPass_;
};

}  // namespace cr
