/*
 * A mutex guards the event list, and an atomic copy of its length, updated under that lock,
 * answers emptiness and size without it.
 */
#include "platform/adsdk/ad_event_queue.h"

#include <utility>

namespace cr::adsdk {

void AdEventQueue::push(AdEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    count_ = events_.size();
}

std::vector<AdEvent> AdEventQueue::takeAll() {
    std::vector<AdEvent> taken;
    // A push landing just after this check waits for the next call.
    if (count_.load() == 0) return taken;
    std::lock_guard lock(mutex_);
    taken.swap(events_);
    count_ = 0;
    return taken;
}

std::size_t AdEventQueue::size() const {
    return count_.load();
}

}  // namespace cr::adsdk
