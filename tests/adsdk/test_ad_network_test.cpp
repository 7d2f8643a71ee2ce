/*
 * Drives the test ad network through its public calls and checks which slot events and trace lines
 * come out, and when. A load request goes to a worker, which decides the outcome once the latency
 * has passed on the network's clock and queues it; handlers run only when the test pumps events.
 * Most tests use the tick clock, where time moves only by tick(), so they repeat a fixed order:
 * tick, wait for the worker to settle, pump. The fixture owns the network and the recorded trace,
 * while each test holds its slots and an event log that must outlive the handlers pointing into
 * it.
 */
#include "platform/adsdk/test_ad_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cr::adsdk {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// A text that does not parse is recorded as a test failure with the parser's reason, and the test
// then carries on with default settings rather than reading an empty optional.
TestNetworkSettings settingsFrom(std::string_view text) {
    const TestNetworkSettingsParse parsed = parseTestNetworkSettings(text);
    EXPECT_TRUE(parsed.settings.has_value()) << parsed.error;
    return parsed.settings.value_or(TestNetworkSettings{});
}

TestAdNetworkOptions tickOptions() {
    TestAdNetworkOptions options;
    options.clock = NetworkClock::Ticks;
    return options;
}

// One slot's events as text, each checked to arrive on the thread that made the log.
struct EventLog {
    Strings events;
    // Taken when the log is constructed, so a log has to be created on the same thread that later
    // pumps events.
    std::thread::id mainThread = std::this_thread::get_id();

    void add(std::string event) {
        // The mark goes into the event text, so a delivery on the wrong thread makes the
        // comparison with the expected list fail and shows the cause in its output.
        if (std::this_thread::get_id() != mainThread) event += " (wrong thread)";
        events.push_back(std::move(event));
    }
    // The handlers keep a pointer to this log, so it must stay in place for as long as a slot may
    // still call them. Tests can replace single handlers in the returned struct before
    // subscribing.
    AdSlotEvents handlers() {
        AdSlotEvents h;
        h.onLoaded = [this] { add("loaded"); };
        h.onLoadFailed = [this](std::string_view reason) { add("failed: " + std::string(reason)); };
        h.onOpening = [this] { add("opening"); };
        h.onClosed = [this] { add("closed"); };
        h.onRewardEarned = [this] { add("reward"); };
        return h;
    }
};

// A network on the tick clock with its trace recorded as "format action".
class AdNetworkTest : public ::testing::Test {
  protected:
    // Can be called repeatedly in one test: each call replaces the previous network. Passing false
    // for the last argument leaves the network uninitialised, for tests of what happens before or
    // during initialisation.
    void start(std::string_view settings, TestAdNetworkOptions options = tickOptions(),
               bool initialise = true) {
        net_ = std::make_unique<TestAdNetwork>(settingsFrom(settings), options);
        net_->setTraceHook([this](std::string_view format, std::string_view action) {
            trace_.push_back(std::string(format) + " " + std::string(action));
        });
        // The completion is delivered by a pump, so one step is needed before the trace is
        // cleared. Clearing removes the init line, and also what an earlier network left, so that
        // tests compare only their own actions.
        if (initialise) {
            net_->initialise({});
            step();
            trace_.clear();
        }
    }

    // One frame: time passes, the worker catches up, events are delivered.
    void step(double seconds = 0.0) {
        // The order matters: tick makes loads due, settle waits until the worker has queued their
        // outcomes, and only then can the pump deliver them. Pumping before settling would make
        // the result depend on thread timing. If settling takes over 10 seconds the assertion
        // fails and returns from here without pumping.
        net_->tick(seconds);
        ASSERT_TRUE(net_->settle(10s));
        net_->pumpEvents();
    }

    std::shared_ptr<AdSlot> create(AdFormat format, std::string_view unit = "unit-1") {
        switch (format) {
            case AdFormat::Banner:
                return net_->createBanner(unit, BannerSize::FullWidth, BannerAnchor::Bottom);
            case AdFormat::Interstitial:
                return net_->createInterstitial(unit);
            case AdFormat::Rewarded:
                return net_->createRewarded(unit);
        }
        // Reached only by a value outside the three cases above; it gives the function a return on
        // every path.
        return nullptr;
    }

    // A full-screen slot of `format`, loaded, with `log` subscribed.
    std::shared_ptr<FullscreenSlot> loadedFullscreen(AdFormat format, EventLog& log,
                                                     std::string_view unit = "unit-1") {
        std::shared_ptr<FullscreenSlot> slot;
        if (format == AdFormat::Rewarded) {
            slot = net_->createRewarded(unit);
        } else {
            slot = net_->createInterstitial(unit);
        }
        // Subscribing comes before loading so that the log also holds the "loaded" event, which is
        // why the expected lists in the tests start with it.
        slot->subscribe(log.handlers());
        slot->load({});
        // Advancing by exactly the configured latency is enough for the load to come due; with
        // latency 0 the clock does not move at all.
        step(net_->settings().latencySeconds);
        EXPECT_TRUE(slot->isLoaded());
        return slot;
    }

    std::unique_ptr<TestAdNetwork> net_;
    Strings trace_;
};

constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded};

TEST_F(AdNetworkTest, InitialiseCompletesOnceAndOnlyInsidePump) {
    start("fill=1,latency=0", tickOptions(), false);
    int completions = 0;
    net_->initialise([&] { ++completions; });
    // Adding 100 makes a wrongly kept second callback easy to tell apart: the count would reach
    // 100 or 101 instead of 1.
    net_->initialise([&] { completions += 100; });  // only the first call counts
    ASSERT_TRUE(net_->settle(10s));
    // The worker has settled by now, yet neither the callback nor the trace line has appeared,
    // which shows that both wait for the pump.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(trace_.empty());
    net_->pumpEvents();
    EXPECT_EQ(completions, 1);
    // Initialisation belongs to no ad format, so the format part is empty and only the joining
    // space comes before "init".
    EXPECT_EQ(trace_, Strings{" init"});
    // A further pump must not deliver the completion a second time.
    step();
    EXPECT_EQ(completions, 1);
}

TEST_F(AdNetworkTest, LoadBeforeInitialiseFailsWithAReason) {
    start("fill=1,latency=0", tickOptions(), false);
    EventLog log;
    const auto slot = net_->createInterstitial("unit-1");
    slot->subscribe(log.handlers());
    // The load is not rejected by a return value or an exception; the refusal arrives as an
    // ordinary failed event, so callers need only one failure path.
    slot->load({});
    step();
    EXPECT_EQ(log.events, Strings{"failed: ad SDK not initialised"});
    EXPECT_FALSE(slot->isLoaded());
}

TEST_F(AdNetworkTest, LoadOutcomeFollowsFillRateAndOffForEveryFormat) {
    struct Case {
        const char* settings;
        const char* event;
        const char* action;
    };
    const Case cases[] = {
        {"fill=1,latency=0.5", "loaded", "loaded"},
        {"fill=0,latency=0.5", "failed: no fill", "failed"},
        {"off", "failed: network off", "failed"},
    };
    for (const Case& c : cases) {
        for (const AdFormat format : kAllFormats) {
            SCOPED_TRACE(std::string(c.settings) + " " + std::string(adFormatName(format)));
            // A new network for each of the nine combinations, with the trace cleared, so that
            // each one expects exactly one request and one outcome.
            start(c.settings);
            EventLog log;
            const auto slot = create(format);
            slot->subscribe(log.handlers());
            slot->load({});
            // The "off" row names no latency, so the time to wait is read back from the network
            // instead of being repeated here.
            step(net_->settings().latencySeconds);
            EXPECT_EQ(log.events, Strings{c.event});
            const std::string name(adFormatName(format));
            EXPECT_EQ(trace_, (Strings{name + " request", name + " " + c.action}));
            // A banner is not a FullscreenSlot, so the cast yields null and the check is skipped
            // for it.
            if (const auto* fullscreen = dynamic_cast<FullscreenSlot*>(slot.get())) {
                EXPECT_EQ(fullscreen->isLoaded(), std::string(c.action) == "loaded");
            }
        }
    }
}

TEST_F(AdNetworkTest, EmptyAdUnitIdFailsToLoad) {
    // With fill 1 and the network on, the empty id is the only thing left that can make this load
    // fail.
    start("fill=1,latency=0");
    EventLog log;
    const auto slot = net_->createRewarded("");
    slot->subscribe(log.handlers());
    slot->load({});
    step();
    EXPECT_EQ(log.events, Strings{"failed: empty ad unit id"});
}

TEST_F(AdNetworkTest, LoadedNotBeforeItsLatencyOnTheNetworkClock) {
    start("fill=1,latency=0.5");
    step(1.0);  // the load starts late, so the latency must count from the load, not from zero
    EventLog log;
    double loadedAt = -1.0;
    const auto slot = net_->createInterstitial("unit-1");
    AdSlotEvents handlers = log.handlers();
    // Replaces the logging handler with one that notes the clock at delivery, to compare with the
    // time of the request.
    handlers.onLoaded = [&] { loadedAt = net_->clockSeconds(); };
    slot->subscribe(handlers);
    const double requestedAt = net_->clockSeconds();
    slot->load({});

    // The two steps add up to 0.375 s, short of the 0.5 s latency; the third brings the total to
    // exactly 0.5. These fractions are exact in binary, so no rounding blurs the boundary.
    step(0.25);
    step(0.125);
    EXPECT_FALSE(slot->isLoaded());
    // Still the starting value, so the handler has not run.
    EXPECT_EQ(loadedAt, -1.0);
    step(0.125);
    EXPECT_TRUE(slot->isLoaded());
    EXPECT_GE(loadedAt, requestedAt + 0.5);
}

TEST_F(AdNetworkTest, EventsWaitForPumpAndRunOnTheCallingThreadInArrivalOrder) {
    start("fill=1,latency=0.5");
    EventLog log;
    const auto first = net_->createInterstitial("first");
    const auto second = net_->createRewarded("second");
    AdSlotEvents a = log.handlers();
    a.onLoaded = [&] { log.add("first loaded"); };
    AdSlotEvents b = log.handlers();
    b.onLoaded = [&] { log.add("second loaded"); };
    first->subscribe(a);
    second->subscribe(b);
    first->load({});
    // The second load is requested 0.25 s after the first, so it comes due 0.25 s later: at 0.75 s
    // against 0.5 s, counted from the first request. The tick of 0.5 below reaches 0.75 s and
    // makes both due in one go, leaving their order to the due times.
    step(0.25);
    second->load({});

    net_->tick(0.5);
    ASSERT_TRUE(net_->settle(10s));   // both outcomes are now queued by the worker...
    EXPECT_TRUE(log.events.empty());  // ... but nothing is delivered before the pump
    // Even the slot's own state waits for the pump, so game code never sees isLoaded() change
    // between two pumps because of the worker.
    EXPECT_FALSE(first->isLoaded());
    net_->pumpEvents();
    EXPECT_EQ(log.events, (Strings{"first loaded", "second loaded"}));
}

TEST_F(AdNetworkTest, RealWorkerThreadOnTheSteadyClock) {
    // Default options instead of the tick options, so time passes by itself and the test never
    // calls tick().
    start("fill=1,latency=0.01", TestAdNetworkOptions{});
    EventLog log;
    const auto slot = net_->createInterstitial("unit-1");
    slot->subscribe(log.handlers());
    const double requestedAt = net_->clockSeconds();
    slot->load({});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls as a game loop would. The deadline turns an event that never comes into a failed
    // comparison instead of a test that hangs.
    while (log.events.empty() && std::chrono::steady_clock::now() < deadline) {
        net_->pumpEvents();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(log.events, Strings{"loaded"});
    EXPECT_TRUE(slot->isLoaded());
    // Only a lower bound is checked, since a busy machine may deliver the event much later than
    // 0.01 s.
    EXPECT_GE(net_->clockSeconds(), requestedAt + 0.01);
}

TEST_F(AdNetworkTest, IsLoadedFromLoadUntilShownAndCanLoadAgain) {
    start("fill=1,latency=0.25");
    for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(std::string(adFormatName(format)));
        EventLog log;
        const auto slot = loadedFullscreen(format, log);
        slot->load({});  // already holds an ad: ignored
        slot->show();
        // Showing uses up the ad at once, before any pump and before the ad is closed.
        EXPECT_FALSE(slot->isLoaded());
        net_->closeFullscreenAd();
        step();
        EXPECT_FALSE(slot->isLoaded());
        slot->load({});
        step(0.25);
        EXPECT_TRUE(slot->isLoaded());
        // One from the helper's load and one from the reload after closing; the load requested
        // while an ad was already held must add none.
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "loaded"), 2);
    }
}

TEST_F(AdNetworkTest, ShowingAnAdThatIsNotLoadedDoesNothing) {
    // The ways a slot can be without an ad: never asked, still waiting, refused, or already used
    // up.
    enum class State { Fresh, Pending, Failed, AlreadyShown };
    for (const AdFormat format : kAllFormats) {
        for (const State state :
             {State::Fresh, State::Pending, State::Failed, State::AlreadyShown}) {
            SCOPED_TRACE(std::string(adFormatName(format)) + " state " +
                         std::to_string(static_cast<int>(state)));
            // Only the failed state needs a network that never fills.
            start(state == State::Failed ? "fill=0,latency=0.5" : "fill=1,latency=0.5");
            EventLog log;
            const auto slot = create(format);
            slot->subscribe(log.handlers());
            if (state != State::Fresh) slot->load({});
            // A pending slot gets no step here, so its load is still waiting for its 0.5 s when
            // show is called.
            if (state == State::Failed || state == State::AlreadyShown) step(0.5);
            if (state == State::AlreadyShown) {
                if (format == AdFormat::Banner) continue;  // a banner stays loaded when shown
                dynamic_cast<FullscreenSlot&>(*slot).show();
                net_->closeFullscreenAd();
                step();
            }
            // Loading, failing or an earlier show has already left entries, so the check is that
            // nothing is added to them, not that the lists are empty.
            const Strings eventsBefore = log.events;
            const Strings traceBefore = trace_;

            if (auto* banner = dynamic_cast<BannerSlot*>(slot.get())) {
                banner->show();
            } else {
                dynamic_cast<FullscreenSlot&>(*slot).show();
            }
            EXPECT_FALSE(net_->fullscreenAdOpen().has_value());
            // A banner slot has a state even when it is not loaded, so having a state is allowed
            // here and only being visible is not.
            EXPECT_FALSE(net_->bannerState().has_value() && net_->bannerState()->visible);
            // No time passes in this step, so a pending load stays pending and cannot add a
            // "loaded" event; only something wrongly queued by show would turn up.
            step();
            EXPECT_EQ(trace_, traceBefore);
            EXPECT_EQ(log.events, eventsBefore);
        }
    }
}

TEST_F(AdNetworkTest, FullscreenCycleReportsEventsInOrder) {
    struct Case {
        AdFormat format;
        Strings events;
        Strings trace;
    };
    // The rewarded cycle differs from the interstitial one by a single entry, the reward, which
    // must come before the close in both lists.
    const Case cases[] = {
        {AdFormat::Interstitial,
         {"loaded", "opening", "closed"},
         {"interstitial request", "interstitial loaded", "interstitial show", "interstitial opened",
          "interstitial closed"}},
        {AdFormat::Rewarded,
         {"loaded", "opening", "reward", "closed"},
         {"rewarded request", "rewarded loaded", "rewarded show", "rewarded opened",
          "rewarded reward", "rewarded closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adFormatName(c.format)));
        start("fill=1,latency=0.25");
        EventLog log;
        const auto slot = loadedFullscreen(c.format, log, "unit-7");
        slot->show();
        // The ad counts as open as soon as show returns, although its opening event is still
        // queued.
        const auto open = net_->fullscreenAdOpen();
        ASSERT_TRUE(open.has_value());
        EXPECT_EQ(open->format, c.format);
        EXPECT_EQ(open->adUnitId, "unit-7");
        EXPECT_EQ(open->label, "Test ad");
        EXPECT_EQ(log.events, Strings{"loaded"});  // opening waits for the pump
        step(0.5);
        EXPECT_TRUE(net_->fullscreenAdOpen().has_value());  // stays until closed
        // Time open is counted from the show, so the 0.25 s spent loading is not part of it.
        EXPECT_DOUBLE_EQ(net_->fullscreenAdOpen()->secondsOpen, 0.5);
        net_->closeFullscreenAd();
        // Closing also takes effect at once, while the closed event waits for the step below.
        EXPECT_FALSE(net_->fullscreenAdOpen().has_value());
        net_->closeFullscreenAd();  // nothing open: nothing happens
        step();
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(trace_, c.trace);
    }
}

TEST_F(AdNetworkTest, RewardNeedsTheMinimumViewTime) {
    struct Case {
        double viewSeconds;
        bool rewarded;
    };
    // The limit is 2.0 s and is inclusive: 1.75 s earns nothing and exactly 2.0 s earns the
    // reward.
    for (const Case c : {Case{1.0, false}, Case{1.75, false}, Case{2.0, true}, Case{3.0, true}}) {
        SCOPED_TRACE(c.viewSeconds);
        TestAdNetworkOptions options = tickOptions();
        options.minRewardViewSeconds = 2.0;
        // Latency 0 means that loading moves the clock by nothing, and the view time comes from
        // the single step after the show.
        start("fill=1,latency=0", options);
        EventLog log;
        const auto slot = loadedFullscreen(AdFormat::Rewarded, log);
        slot->show();
        step(c.viewSeconds);
        net_->closeFullscreenAd();
        step();
        // Closing early costs the reward but not the closed event, so a game waiting for the ad to
        // end is released either way.
        const Strings expected = c.rewarded ? Strings{"loaded", "opening", "reward", "closed"}
                                            : Strings{"loaded", "opening", "closed"};
        EXPECT_EQ(log.events, expected);
    }
}

TEST_F(AdNetworkTest, HeadlessFullscreenAdClosesByItself) {
    TestAdNetworkOptions options = tickOptions();
    options.headless = true;
    options.autoCloseSeconds = 1.0;
    start("fill=1,latency=0", options);
    EventLog log;
    const auto slot = loadedFullscreen(AdFormat::Rewarded, log);
    slot->show();
    // 0.5 and 0.25 give 0.75 s, below the 1.0 s limit, so the ad is still open; the next 0.25
    // reaches it exactly and closes the ad with no call to closeFullscreenAd().
    step(0.5);
    step(0.25);
    EXPECT_TRUE(net_->fullscreenAdOpen().has_value());
    step(0.25);
    EXPECT_FALSE(net_->fullscreenAdOpen().has_value());
    // The closing tick and the pump belong to the same step, so the reward and closed events are
    // already delivered here.
    EXPECT_EQ(log.events, (Strings{"loaded", "opening", "reward", "closed"}));
}

TEST_F(AdNetworkTest, WithAWindowTheAdWaitsForTheCloseButton) {
    start("fill=1,latency=0");  // not headless
    EventLog log;
    const auto slot = loadedFullscreen(AdFormat::Interstitial, log);
    slot->show();
    // Far longer than an ad would normally stay up, to show that time alone does not close it when
    // the network is not headless.
    step(30.0);
    EXPECT_TRUE(net_->fullscreenAdOpen().has_value());
    EXPECT_EQ(log.events, (Strings{"loaded", "opening"}));
}

TEST_F(AdNetworkTest, OnlyOneFullscreenAdIsOpenAtATime) {
    start("fill=1,latency=0");
    EventLog logA;
    EventLog logB;
    const auto a = loadedFullscreen(AdFormat::Interstitial, logA, "a");
    const auto b = loadedFullscreen(AdFormat::Rewarded, logB, "b");
    a->show();
    // Refused because the first ad is still open. The checks below show that the open ad is
    // unchanged, the second slot keeps its ad, and no opening event is queued for it.
    b->show();
    EXPECT_EQ(net_->fullscreenAdOpen()->adUnitId, "a");
    EXPECT_TRUE(b->isLoaded());  // still available for later
    step();
    EXPECT_EQ(logB.events, Strings{"loaded"});
}

TEST_F(AdNetworkTest, BannerShowsOnceLoadedAndHides) {
    start("fill=1,latency=0.25");
    EXPECT_FALSE(net_->bannerState().has_value());
    EventLog log;
    auto banner = net_->createBanner("banner-1", BannerSize::FullWidth, BannerAnchor::TopRight);
    banner->subscribe(log.handlers());
    // The state is there from creation on, before any load, so whoever draws it must look at its
    // loaded and visible fields.
    ASSERT_TRUE(net_->bannerState().has_value());
    EXPECT_EQ(net_->bannerState()->anchor, BannerAnchor::TopRight);
    EXPECT_EQ(net_->bannerState()->adUnitId, "banner-1");
    EXPECT_FALSE(net_->bannerState()->loaded);

    banner->show();  // not loaded yet
    EXPECT_FALSE(net_->bannerState()->visible);
    banner->load({});
    step(0.25);
    EXPECT_TRUE(net_->bannerState()->loaded);
    // The earlier show is not remembered: a banner that finishes loading stays hidden until show
    // is called again.
    EXPECT_FALSE(net_->bannerState()->visible);
    banner->show();
    EXPECT_TRUE(net_->bannerState()->visible);
    banner->hide();
    banner->hide();  // already hidden: not traced again
    EXPECT_FALSE(net_->bannerState()->visible);
    // Unlike a full-screen ad, a banner is not used up by being shown, so it can be shown again
    // without a new load.
    EXPECT_TRUE(net_->bannerState()->loaded);
    // The show before loading and the second hide are both missing, since only calls that change
    // something are traced.
    EXPECT_EQ(trace_, (Strings{"banner request", "banner loaded", "banner show", "banner hide"}));

    // A new banner replaces the old one in what is drawn; releasing it leaves none.
    auto replacement = net_->createBanner("banner-2", BannerSize::FullWidth, BannerAnchor::Centre);
    // The newest banner is the one reported, even while the old one is still held.
    EXPECT_EQ(net_->bannerState()->adUnitId, "banner-2");
    banner.reset();
    replacement.reset();
    EXPECT_FALSE(net_->bannerState().has_value());
}

TEST_F(AdNetworkTest, ReleasedSlotsDropTheirPendingEvents) {
    // Three moments to let go of a slot: before the worker has decided, after its outcome is
    // queued but not pumped, and while its ad is open with the opening event still queued.
    enum class ReleaseWhen { LoadPending, OutcomeQueued, WhileOpen };
    for (const ReleaseWhen when :
         {ReleaseWhen::LoadPending, ReleaseWhen::OutcomeQueued, ReleaseWhen::WhileOpen}) {
        SCOPED_TRACE(static_cast<int>(when));
        start("fill=1,latency=0.5");
        EventLog log;
        auto slot = net_->createRewarded("unit-1");
        slot->subscribe(log.handlers());
        slot->load({});
        if (when == ReleaseWhen::OutcomeQueued) {
            // Ticks and settles without pumping, unlike step(), which leaves the outcome sitting
            // in the queue when the slot is released.
            net_->tick(0.5);
            ASSERT_TRUE(net_->settle(10s));
        }
        if (when == ReleaseWhen::WhileOpen) {
            step(0.5);
            slot->show();
        }
        const Strings eventsBefore = log.events;
        // This was the test's only reference to the slot, while the log its handlers point to
        // lives on, so a late event would show up there.
        slot.reset();
        // Passes the 0.5 s latency, so a load still pending at release comes due now and would be
        // delivered by this pump.
        step(1.0);
        net_->closeFullscreenAd();
        EXPECT_FALSE(net_->fullscreenAdOpen().has_value());
        // Delivers anything the close might have queued, so that the comparison below covers it
        // too.
        step(1.0);
        EXPECT_EQ(log.events, eventsBefore);
    }
}

// The game's ad service replaces a failed rewarded video with a new one and loads it at once,
// from inside the failed handler. That releases the slot whose handler is running, and must
// cost one pump per attempt, never a loop within one pump.
TEST_F(AdNetworkTest, RetryFromTheFailedHandlerRunsOncePerPump) {
    // With fill 0 and latency 0 every attempt fails without any time passing, the quickest way to
    // end up in an endless retry.
    start("fill=0,latency=0");
    int failures = 0;
    std::shared_ptr<RewardedSlot> current;
    // Captures itself by reference so that the handler can call it again. Assigning to current
    // inside the handler drops the old slot, so the pump must keep what it is running alive until
    // the handler returns.
    std::function<void()> request = [&] {
        current = net_->createRewarded("retry");
        AdSlotEvents handlers;
        handlers.onLoadFailed = [&](std::string_view) {
            ++failures;
            if (failures > 10) return;  // bounds a faulty pump that would loop forever
            request();
            // The retry's failure is queued before this handler returns, so a pump that kept
            // delivering what arrives while it runs would see it now.
            EXPECT_TRUE(net_->settle(10s));
        };
        current->subscribe(handlers);
        current->load({});
    };
    request();
    // One more failure for each frame, so after five frames there are exactly five, although each
    // retry's failure was queued while the previous pump was still running.
    for (int frame = 1; frame <= 5; ++frame) {
        step();
        EXPECT_EQ(failures, frame);
    }
}

TEST_F(AdNetworkTest, SameSeedSameFillOutcomes) {
    // Builds its own network on each call, so no random state carries over from one run to the
    // next and the seed is the only difference between them.
    auto outcomes = [](std::uint64_t seed) {
        TestAdNetworkOptions options = tickOptions();
        options.seed = seed;
        TestAdNetwork net(settingsFrom("fill=0.5,latency=0"), options);
        net.initialise({});
        std::string result;
        // Holds every slot until the pump, because releasing a slot drops its queued event and
        // would shorten the result string.
        std::vector<std::shared_ptr<InterstitialSlot>> slots;
        for (int i = 0; i < 64; ++i) {
            // Loads are requested although the initialisation has not been pumped yet: calling
            // initialise is enough for them to be accepted, and only its callback waits.
            slots.push_back(net.createInterstitial("unit"));
            AdSlotEvents handlers;
            handlers.onLoaded = [&result] { result += '1'; };
            handlers.onLoadFailed = [&result](std::string_view) { result += '0'; };
            slots.back()->subscribe(handlers);
            slots.back()->load({});
        }
        // Latency is 0, so the loads are due without a tick, and the single pump below delivers
        // all 64 outcomes.
        EXPECT_TRUE(net.settle(10s));
        net.pumpEvents();
        return result;
    };
    const std::string first = outcomes(42);
    // One character per load, so a lost or doubled event shows up as a wrong length before the
    // strings are compared.
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(outcomes(42), first);
    EXPECT_NE(outcomes(43), first);
    // Half the loads fill, give or take: a fixed seed makes this exact, not a chance.
    const auto filled = std::count(first.begin(), first.end(), '1');
    EXPECT_GT(filled, 16);
    EXPECT_LT(filled, 48);
}

TEST_F(AdNetworkTest, ShutdownWithPendingLoadsAndSlotsThatOutliveTheNetwork) {
    // Each clock is tried because the worker waits differently on each: for real time to pass on
    // one, for a tick on the other.
    for (const NetworkClock clock : {NetworkClock::Steady, NetworkClock::Ticks}) {
        SCOPED_TRACE(static_cast<int>(clock));
        TestAdNetworkOptions options;
        options.clock = clock;
        // A latency of 1000 s guarantees that both loads are still waiting when the network is
        // destroyed.
        start("fill=1,latency=1000", options);
        EventLog log;
        const auto interstitial = net_->createInterstitial("unit-1");
        const auto banner = net_->createBanner("unit-2", BannerSize::FullWidth, BannerAnchor::Top);
        interstitial->subscribe(log.handlers());
        interstitial->load({});
        banner->load({});
        net_.reset();  // joins the worker now, not in 1000 s

        // The slots are shared and remain valid objects without their network. Each call must then
        // do nothing, while the ad unit id can still be read.
        interstitial->load({});
        interstitial->show();
        interstitial->subscribe({});
        banner->show();
        banner->hide();
        EXPECT_FALSE(interstitial->isLoaded());
        EXPECT_EQ(interstitial->adUnitId(), "unit-1");
        // Destroying the network neither delivers the pending loads nor reports them as failed.
        EXPECT_TRUE(log.events.empty());
    }
}

TEST_F(AdNetworkTest, AHandlerMayDestroyTheNetwork) {
    start("fill=1,latency=0");
    EventLog log;
    const auto slot = net_->createInterstitial("unit-1");
    AdSlotEvents handlers;
    // The network is destroyed while its own pumpEvents() is still on the call stack, so after a
    // handler returns the pump may not touch the network's members without knowing that it still
    // exists.
    handlers.onLoaded = [&] { net_.reset(); };
    slot->subscribe(handlers);
    slot->load({});
    net_->tick(0.0);
    ASSERT_TRUE(net_->settle(10s));
    net_->pumpEvents();
    EXPECT_EQ(net_, nullptr);
    // The slot outlives the network, and the ad whose loaded event was being delivered no longer
    // counts as loaded.
    EXPECT_FALSE(slot->isLoaded());
}

TEST_F(AdNetworkTest, OutOfRangeSettingsAndAnchorFallBackSafely) {
    TestNetworkSettings settings;
    // Set directly in the struct, so the values skip the text parser and its range checks and
    // reach the constructor as they are. A fill of 7.0 is brought down to 1.0, and a negative
    // latency is replaced by the default instead of 0.
    settings.fillRate = 7.0;
    settings.latencySeconds = -3.0;
    TestAdNetwork net(settings, tickOptions());
    EXPECT_EQ(net.settings().fillRate, 1.0);
    EXPECT_EQ(net.settings().latencySeconds, TestNetworkSettings{}.latencySeconds);
    // NaN compares false with every bound, so a plain range check written as two comparisons would
    // let it through; here it has to end up as 1.0. Infinite latency would mean a load that never
    // comes due, and it takes the default.
    settings.fillRate = std::numeric_limits<double>::quiet_NaN();
    settings.latencySeconds = std::numeric_limits<double>::infinity();
    TestAdNetwork nanNet(settings, tickOptions());
    EXPECT_EQ(nanNet.settings().fillRate, 1.0);
    EXPECT_EQ(nanNet.settings().latencySeconds, TestNetworkSettings{}.latencySeconds);

    // The enum is given a value that none of its names has, and the banner must still get a usable
    // position, the bottom one.
    const auto banner =
        net.createBanner("unit", BannerSize::FullWidth, static_cast<BannerAnchor>(42));
    EXPECT_EQ(net.bannerState()->anchor, BannerAnchor::Bottom);
}

}  // namespace
}  // namespace cr::adsdk
