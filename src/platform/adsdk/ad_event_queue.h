#pragma once
// Ad events on their way to the main thread. The network's worker thread (and the main thread
// itself, for show and close) push; the main loop takes them all at the start of a frame and
// delivers them there, so handlers never run on the worker.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace cr::adsdk {

using AdSlotId = std::uint64_t;  // 0 means "the SDK itself" (initialisation)

enum class AdEventKind { Initialised, Loaded, LoadFailed, Opening, RewardEarned, Closed };

struct AdEvent {
    AdSlotId slot = 0;
    AdEventKind kind = AdEventKind::Loaded;
    std::string reason;  // for LoadFailed
};

class AdEventQueue {
  public:
    void push(AdEvent event);
    // Everything pushed so far, in arrival order; the queue is left empty. Takes no lock when
    // nothing was pushed, the usual frame.
    std::vector<AdEvent> takeAll();
    std::size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::vector<AdEvent> events_;
    std::atomic<std::size_t> count_{0};  // events_.size(), readable without the lock
};

}  // namespace cr::adsdk
