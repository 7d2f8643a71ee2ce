/*
 * Plays the part of an ad network with a timer, an event queue and a table of slots. A load's
 * outcome is decided at once, waits out the latency on the timer and then enters the queue, while
 * showing or closing a full-screen ad queues its events directly. Handlers run only from
 * pumpEvents, which the app has to call regularly; the trace hook can also run inside load, show
 * and hide. The slots handed to the game hold an id and a weak reference to the shared core, so
 * they may outlive the network and then do nothing. initialise has to come before the first load,
 * or that load fails.
 */
#include "platform/adsdk/test_ad_network.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/adsdk/ad_event_queue.h"
#include "platform/adsdk/timer_thread.h"

namespace cr::adsdk {

std::string_view adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

namespace {

// Slack for comparing sums of frame times against a set duration.
constexpr double kTimeEpsilon = 1e-9;

// Negative, infinite and NaN values all give the fallback.
double finiteAtLeastZero(double value, double fallback) {
    return std::isfinite(value) && value >= 0.0 ? value : fallback;
}

TestNetworkSettings sanitised(TestNetworkSettings s) {
    const TestNetworkSettings defaults;
    // NaN is replaced before the clamp, which would let it through because every comparison with
    // it is false. Other values are pulled into range: 1.7 becomes 1.
    s.fillRate = std::isnan(s.fillRate) ? defaults.fillRate : std::clamp(s.fillRate, 0.0, 1.0);
    s.latencySeconds = finiteAtLeastZero(s.latencySeconds, defaults.latencySeconds);
    return s;
}

TestAdNetworkOptions sanitised(TestAdNetworkOptions o) {
    const TestAdNetworkOptions defaults;
    o.autoCloseSeconds = finiteAtLeastZero(o.autoCloseSeconds, defaults.autoCloseSeconds);
    // An unusable minimum becomes 0, so a rewarded ad then pays out however briefly it was open.
    o.minRewardViewSeconds = finiteAtLeastZero(o.minRewardViewSeconds, 0.0);
    return o;
}

}  // namespace

namespace detail {

// The network's state. All of it except the event queue and the timer is main-thread only; the
// worker only ever pushes finished outcomes (slot id + kind) into the queue. Slots are kept here
// by id, so an outcome for a released slot finds nothing and is dropped.
class NetworkCore {
  public:
    NetworkCore(TestNetworkSettings settings, TestAdNetworkOptions options)
        : settings_(sanitised(settings)),
          options_(sanitised(options)),
          rng_(options.seed),
          timer_(options.clock) {}
    ~NetworkCore() { timer_.stop(); }
    NetworkCore(const NetworkCore&) = delete;
    NetworkCore& operator=(const NetworkCore&) = delete;

    const TestNetworkSettings& settings() const { return settings_; }
    double now() const { return timer_.now(); }
    // Waits for the timer only. Outcomes it has queued by then still need a pumpEvents call to
    // reach the handlers.
    bool settle(std::chrono::milliseconds timeout) { return timer_.waitIdle(timeout); }
    void setTraceHook(AdTraceHook hook) { trace_ = std::move(hook); }

    // Only the first call counts; a later one is ignored together with its callback. The flag is
    // set at once, so a load made right after this call is accepted without waiting for
    // onComplete.
    void initialise(std::function<void()> onComplete) {
        if (initialiseCalled_) return;
        initialiseCalled_ = true;
        onInitialised_ = std::move(onComplete);
        postEvent(timer_.now(), AdEvent{0, AdEventKind::Initialised, {}});
    }

    AdSlotId addSlot(AdFormat format, std::string_view adUnitId, BannerAnchor anchor) {
        // Ids only count up and are not reused, so a late event for a released slot cannot reach a
        // newer one.
        const AdSlotId id = nextId_++;
        SlotRecord& record = slots_[id];
        record.format = format;
        record.adUnitId = std::string(adUnitId);
        record.anchor = anchor;
        return id;
    }

    // If the slot's ad is on screen it stays open, as OpenAd has its own copy of the data, but its
    // later events find no slot and are dropped.
    void removeSlot(AdSlotId id) { slots_.erase(id); }

    void subscribe(AdSlotId id, AdSlotEvents events) {
        if (SlotRecord* record = find(id)) record->handlers = std::move(events);
    }

    bool isLoaded(AdSlotId id) const {
        const auto it = slots_.find(id);
        return it != slots_.end() && it->second.loaded;
    }

    void load(AdSlotId id) {
        SlotRecord* record = find(id);
        if (record == nullptr || record->loading || record->loaded) return;
        record->loading = true;
        const AdFormat format = record->format;
        // Decided before the trace hook runs. The hook may release the slot, so record is not used
        // after it.
        const std::string failure = loadFailure(*record);
        trace(format, "request");
        AdEvent outcome{id, failure.empty() ? AdEventKind::Loaded : AdEventKind::LoadFailed,
                        failure};
        // A failure takes as long as a success: with the clock at 2.0 and a latency of 0.5, either
        // one is due at 2.5.
        postEvent(timer_.now() + settings_.latencySeconds, std::move(outcome));
    }

    void show(AdSlotId id) {
        SlotRecord* record = find(id);
        if (record == nullptr || !record->loaded) return;
        if (record->format == AdFormat::Banner) {
            if (record->visible) return;
            record->visible = true;
            trace(AdFormat::Banner, "show");
            return;
        }
        if (fullscreen_) return;  // one full-screen ad at a time; this one stays loaded
        // With both flags clear, the slot accepts a new load while its ad is still open.
        record->loaded = false;
        fullscreen_ = OpenAd{id, record->format, record->adUnitId, timer_.now()};
        // Queued, not called, so onOpening runs in a later pumpEvents and never inside the game's
        // own call to show.
        events_.push(AdEvent{id, AdEventKind::Opening, {}});
        trace(fullscreen_->format, "show");
    }

    void hide(AdSlotId id) {
        SlotRecord* record = find(id);
        if (record == nullptr || !record->visible) return;
        record->visible = false;
        trace(AdFormat::Banner, "hide");
    }

    void closeFullscreenAd() {
        if (!fullscreen_) return;
        // Taken out and reset first, so a second close finds no open ad and queues nothing.
        const OpenAd ad = std::move(*fullscreen_);
        fullscreen_.reset();
        // The slack matters when view time is a sum of frame times: ten frames of 0.1 add up to
        // 0.9999999999999999, which would miss a minimum of 1.0.
        const double viewed = timer_.now() - ad.openedAt;
        if (ad.format == AdFormat::Rewarded &&
            viewed + kTimeEpsilon >= options_.minRewardViewSeconds) {
            events_.push(AdEvent{ad.slot, AdEventKind::RewardEarned, {}});
        }
        // Pushed after the reward, so a game that reacts to onClosed already knows whether the
        // reward was earned.
        events_.push(AdEvent{ad.slot, AdEventKind::Closed, {}});
    }

    void tick(double unscaledSeconds) {
        timer_.advance(unscaledSeconds);
        closeIfTimeIsUp();
    }

    // The time check comes first, so an ad that closes by itself here has its events delivered in
    // the same call. The queue is emptied once, before the loop; what handlers add meanwhile waits
    // for the next call.
    void pumpEvents() {
        closeIfTimeIsUp();
        for (const AdEvent& event : events_.takeAll())
            deliver(event);
    }

    std::optional<FullscreenAdDrawState> fullscreenAdOpen() const {
        if (!fullscreen_) return std::nullopt;
        return FullscreenAdDrawState{fullscreen_->format, fullscreen_->adUnitId, "Test ad",
                                     timer_.now() - fullscreen_->openedAt};
    }

    // Reports the banner with the highest id, the one created last, even if it is hidden or not
    // loaded yet. The map has no order, hence the full scan. Once that slot is released, an older
    // banner that still exists is reported again.
    std::optional<BannerDrawState> bannerState() const {
        const SlotRecord* newest = nullptr;
        AdSlotId newestId = 0;
        for (const auto& [id, record] : slots_) {
            if (record.format == AdFormat::Banner && id > newestId) {
                newest = &record;
                newestId = id;
            }
        }
        if (newest == nullptr) return std::nullopt;
        return BannerDrawState{newest->adUnitId, BannerSize::FullWidth, newest->anchor,
                               newest->loaded, newest->visible};
    }

  private:
    struct SlotRecord {
        AdFormat format = AdFormat::Banner;
        std::string adUnitId;
        BannerAnchor anchor = BannerAnchor::Bottom;
        AdSlotEvents handlers;
        bool loading = false;
        bool loaded = false;   // for full-screen formats: until shown
        bool visible = false;  // banners only
    };

    // A copy of what drawing and closing need, so an open ad does not depend on its slot still
    // being there.
    struct OpenAd {
        AdSlotId slot = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        double openedAt = 0.0;
    };

    // The pointer survives slots being added, since an unordered_map does not move its elements,
    // but not the removal of its own slot.
    SlotRecord* find(AdSlotId id) {
        const auto it = slots_.find(id);
        return it == slots_.end() ? nullptr : &it->second;
    }

    // Decided when the load starts, so outcomes depend only on the seed and the load order,
    // never on thread timing. Empty means the load will succeed.
    std::string loadFailure(const SlotRecord& record) {
        // These three checks return before a random number is drawn, so loads failing here do not
        // shift the outcomes of later ones.
        if (!initialiseCalled_) return "ad SDK not initialised";
        if (record.adUnitId.empty()) return "empty ad unit id";
        if (settings_.networkOff) return "network off";
        // 53 random bits mapped to [0, 1): the same with any standard library.
        const double draw = static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0);
        // The draw stays below 1, so a rate of 1 always fills and a rate of 0 never does. At 0.25
        // a draw of 0.2 loads, while 0.25 itself is "no fill".
        return draw < settings_.fillRate ? std::string() : std::string("no fill");
    }

    // The worker pushes the event once its time has come; the queue outlives the worker.
    void postEvent(double dueSeconds, AdEvent event) {
        // Captures the queue's address and not this, so the worker touches nothing else of the
        // core.
        timer_.post(dueSeconds,
                    [queue = &events_, event = std::move(event)] { queue->push(event); });
    }

    // Does nothing outside headless runs, where the player closes the ad. An ad opened at 3.0 with
    // an auto-close time of 1.0 closes at the first check from 4.0 on.
    void closeIfTimeIsUp() {
        if (!options_.headless || !fullscreen_) return;
        if (timer_.now() - fullscreen_->openedAt + kTimeEpsilon >= options_.autoCloseSeconds) {
            closeFullscreenAd();
        }
    }

    // Through a copy: the hook may replace itself.
    void trace(std::string_view format, std::string_view action) const {
        const AdTraceHook hook = trace_;
        if (hook) hook(format, action);
    }
    void trace(AdFormat format, std::string_view action) const {
        trace(adFormatName(format), action);
    }

    // Handlers may release their own slot, create others or load again, so nothing found in
    // slots_ is used after a handler or the trace hook has run: both get copies.
    void deliver(const AdEvent& event) {
        if (event.kind == AdEventKind::Initialised) {
            trace("", "init");
            // Emptied before the call, so the callback runs at most once and whatever it captured
            // is let go afterwards.
            const std::function<void()> done = std::exchange(onInitialised_, nullptr);
            if (done) done();
            return;
        }
        SlotRecord* record = find(event.slot);
        if (record == nullptr) return;  // released: its events are dropped
        const AdFormat format = record->format;
        const AdSlotEvents handlers = record->handlers;
        switch (event.kind) {
            case AdEventKind::Loaded:
                // The flags change before the hook and the handler run, so isLoaded() is already
                // true and show() already works inside onLoaded.
                record->loading = false;
                record->loaded = true;
                trace(format, "loaded");
                if (handlers.onLoaded) handlers.onLoaded();
                break;
            case AdEventKind::LoadFailed:
                // Cleared before the handler, so onLoadFailed may call load again at once;
                // otherwise that retry would be ignored as still pending.
                record->loading = false;
                trace(format, "failed");
                if (handlers.onLoadFailed) handlers.onLoadFailed(event.reason);
                break;
            case AdEventKind::Opening:
                trace(format, "opened");
                if (handlers.onOpening) handlers.onOpening();
                break;
            case AdEventKind::RewardEarned:
                trace(format, "reward");
                if (handlers.onRewardEarned) handlers.onRewardEarned();
                break;
            case AdEventKind::Closed:
                trace(format, "closed");
                if (handlers.onClosed) handlers.onClosed();
                break;
            // Dealt with before the switch, as this event belongs to no slot.
            case AdEventKind::Initialised:
                break;
        }
    }

    TestNetworkSettings settings_;
    TestAdNetworkOptions options_;
    std::mt19937_64 rng_;
    std::unordered_map<AdSlotId, SlotRecord> slots_;
    // Starts at 1 because 0 stands for no slot: the initialise event carries it, and bannerState
    // begins its search from it.
    AdSlotId nextId_ = 1;
    bool initialiseCalled_ = false;
    std::function<void()> onInitialised_;
    std::optional<OpenAd> fullscreen_;
    AdTraceHook trace_;
    AdEventQueue events_;
    TimerThread timer_;  // last: stopped and joined before the queue it pushes into goes away
};

}  // namespace detail

namespace {

using detail::NetworkCore;

// What every test slot holds: its id in the network, which it may outlive.
class SlotHandle {
  public:
    SlotHandle(const std::shared_ptr<NetworkCore>& core, AdFormat format, std::string_view adUnitId,
               BannerAnchor anchor)
        : core_(core),
          id_(core->addSlot(format, adUnitId, anchor)),
          format_(format),
          adUnitId_(adUnitId) {}
    ~SlotHandle() {
        // With the network gone the lock gives null and there is no record left to remove.
        if (const auto core = core_.lock()) core->removeSlot(id_);
    }
    SlotHandle(const SlotHandle&) = delete;
    SlotHandle& operator=(const SlotHandle&) = delete;

    std::shared_ptr<NetworkCore> core() const { return core_.lock(); }
    AdSlotId id() const { return id_; }
    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }

    void subscribe(AdSlotEvents events) const {
        if (const auto c = core()) c->subscribe(id_, std::move(events));
    }
    void load() const {
        if (const auto c = core()) c->load(id_);
    }
    void show() const {
        if (const auto c = core()) c->show(id_);
    }

  private:
    // Weak, so a slot the game still holds does not keep the network and its timer alive.
    std::weak_ptr<NetworkCore> core_;
    AdSlotId id_;
    AdFormat format_;
    std::string adUnitId_;
};

class TestBannerSlot final : public BannerSlot {
  public:
    TestBannerSlot(const std::shared_ptr<NetworkCore>& core, std::string_view adUnitId,
                   BannerAnchor anchor)
        : handle_(core, AdFormat::Banner, adUnitId, anchor) {}
    AdFormat format() const override { return handle_.format(); }
    const std::string& adUnitId() const override { return handle_.adUnitId(); }
    void subscribe(AdSlotEvents events) override { handle_.subscribe(std::move(events)); }
    void load(const AdLoadParams&) override { handle_.load(); }
    void show() override { handle_.show(); }
    void hide() override {
        if (const auto core = handle_.core()) core->hide(handle_.id());
    }

  private:
    SlotHandle handle_;
};

// One implementation for both full-screen interfaces, which differ only in type. The format passed
// to the constructor must match Interface, as nothing here checks it.
template <class Interface>
class TestFullscreenSlot final : public Interface {
  public:
    // The anchor handed on is only a filler: it is read for banners alone.
    TestFullscreenSlot(const std::shared_ptr<NetworkCore>& core, AdFormat format,
                       std::string_view adUnitId)
        : handle_(core, format, adUnitId, BannerAnchor::Bottom) {}
    AdFormat format() const override { return handle_.format(); }
    const std::string& adUnitId() const override { return handle_.adUnitId(); }
    void subscribe(AdSlotEvents events) override { handle_.subscribe(std::move(events)); }
    void load(const AdLoadParams&) override { handle_.load(); }
    bool isLoaded() const override {
        const auto core = handle_.core();
        // False as well once the network is gone.
        return core && core->isLoaded(handle_.id());
    }
    void show() override { handle_.show(); }

  private:
    SlotHandle handle_;
};

// An anchor value from outside the enum's range falls back to the bottom of the screen.
BannerAnchor checkedAnchor(BannerAnchor anchor) {
    const auto value = static_cast<int>(anchor);
    return value >= 0 && value <= static_cast<int>(BannerAnchor::Centre) ? anchor
                                                                         : BannerAnchor::Bottom;
}

}  // namespace

TestAdNetwork::TestAdNetwork(TestNetworkSettings settings, TestAdNetworkOptions options)
    : core_(std::make_shared<NetworkCore>(settings, options)) {}

TestAdNetwork::~TestAdNetwork() = default;

void TestAdNetwork::initialise(std::function<void()> onComplete) {
    core_->initialise(std::move(onComplete));
}

// The size is not used; bannerState reports FullWidth for each banner.
std::shared_ptr<BannerSlot> TestAdNetwork::createBanner(std::string_view adUnitId, BannerSize,
                                                        BannerAnchor anchor) {
    return std::make_shared<TestBannerSlot>(core_, adUnitId, checkedAnchor(anchor));
}

std::shared_ptr<InterstitialSlot> TestAdNetwork::createInterstitial(std::string_view adUnitId) {
    return std::make_shared<TestFullscreenSlot<InterstitialSlot>>(core_, AdFormat::Interstitial,
                                                                  adUnitId);
}

std::shared_ptr<RewardedSlot> TestAdNetwork::createRewarded(std::string_view adUnitId) {
    return std::make_shared<TestFullscreenSlot<RewardedSlot>>(core_, AdFormat::Rewarded, adUnitId);
}

void TestAdNetwork::pumpEvents() {
    // A handler may destroy this network (say, the app quits from one): keep the core alive.
    const std::shared_ptr<NetworkCore> core = core_;
    core->pumpEvents();
}

void TestAdNetwork::tick(double unscaledSeconds) {
    core_->tick(unscaledSeconds);
}

std::optional<FullscreenAdDrawState> TestAdNetwork::fullscreenAdOpen() const {
    return core_->fullscreenAdOpen();
}

// Only queues the closing events. The game hears of them at the next pumpEvents, although
// fullscreenAdOpen() is empty at once.
void TestAdNetwork::closeFullscreenAd() {
    core_->closeFullscreenAd();
}

std::optional<BannerDrawState> TestAdNetwork::bannerState() const {
    return core_->bannerState();
}

void TestAdNetwork::setTraceHook(AdTraceHook hook) {
    core_->setTraceHook(std::move(hook));
}

double TestAdNetwork::clockSeconds() const {
    return core_->now();
}

bool TestAdNetwork::settle(std::chrono::milliseconds timeout) {
    return core_->settle(timeout);
}

const TestNetworkSettings& TestAdNetwork::settings() const {
    return core_->settings();
}

}  // namespace cr::adsdk
