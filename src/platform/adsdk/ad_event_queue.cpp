#include "platform/adsdk/ad_event_queue.h"

#include <utility>

namespace cr::adsdk {

void AdEventQueue::push(AdEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<AdEvent> AdEventQueue::takeAll() {
    std::vector<AdEvent> taken;
    std::lock_guard lock(mutex_);
    taken.swap(events_);
    return taken;
}

std::size_t AdEventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace cr::adsdk
