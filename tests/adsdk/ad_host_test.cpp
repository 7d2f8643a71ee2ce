// The ad host inside a World: where events are delivered, how the tick clock follows the frames,
// the trace, and full-screen ads that suspend the game and close by time or by input.
#include "platform/adsdk/ad_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/adsdk/ad_layout.h"
#include "platform/core/world.h"

namespace cr {
namespace {

constexpr double kFrame = 1.0 / 16.0;  // exact in binary: sums of frames hit latencies exactly

// Settings with only the fill rate and the latency chosen; the rest keep their defaults.
adsdk::TestNetworkSettings network(double fill, double latency) {
    adsdk::TestNetworkSettings s;
    s.fillRate = fill;
    s.latencySeconds = latency;
    return s;
}

// Notes which part of the frame is running, for handlers to read. Added before the host, so
// its frameStarted runs just before the host's.
class PhaseProbe : public WorldSystem {
  public:
    std::string now = "outside a frame";
    void frameStarted(World&) override { now = "frameStarted"; }
    // The end of SceneLoad counts as the end of the frame. The end of another phase only shows
    // that frameStarted is over, which is all the handlers need to tell apart.
    void phaseEnded(World&, FramePhase phase) override {
        now = phase == FramePhase::SceneLoad ? "outside a frame" : "after frameStarted";
    }
};

class AdHostTest : public ::testing::Test {
  protected:
    // The probe is added in the constructor so that it comes before the host of any later
    // install(), the order its readings depend on.
    AdHostTest() {
        world_.setLogToStderr(false);
        world_.trace().openInMemory();
        probe_ = &world_.addSystem(std::make_unique<PhaseProbe>());
    }

    // Puts a host on the tick clock into world_ and initialises its network. By default requests
    // are filled after 0.25 s, and the host is headless with ads that close after 1 s.
    AdHost& install(adsdk::TestNetworkSettings settings = network(1.0, 0.25), bool headless = true,
                    double autoClose = 1.0) {
        AdHostOptions options;
        options.headless = headless;
        options.autoCloseSeconds = autoClose;
        options.clock = adsdk::NetworkClock::Ticks;
        host_ = &installAds(world_, settings, options);
        host_->network().initialise({});
        return *host_;
    }

    // One turn of the app's loop: a world frame, or a suspended one behind a full-screen ad.
    void appFrame() {
        // While an ad is open the world's own frame is not run, so its clock stands still and only
        // the host is given the time.
        if (host_->fullscreenOpen()) {
            host_->suspendedFrame(kFrame);
        } else {
            world_.runFrame(kFrame);
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            appFrame();
    }

    // A loaded interstitial, shown: a full-screen ad is open afterwards.
    std::shared_ptr<adsdk::InterstitialSlot> openInterstitial(std::vector<std::string>* log) {
        // `log` may be null when a test does not care about the close. The handler keeps the bare
        // pointer, so a log that is passed must still exist when the close is delivered.
        auto slot = host_->network().createInterstitial("unit-i");
        adsdk::AdSlotEvents events;
        events.onClosed = [log] {
            if (log) log->push_back("closed");
        };
        slot->subscribe(events);
        slot->load({});
        // At most 20 frames, or 1.25 s, which is more than the longest latency used with this
        // helper; the limit keeps a load that never arrives from hanging the test.
        for (int i = 0; i < 20 && !slot->isLoaded(); ++i)
            world_.runFrame(kFrame);
        EXPECT_TRUE(slot->isLoaded());
        slot->show();
        EXPECT_TRUE(host_->fullscreenOpen());
        return slot;
    }

    // The `ad` trace events as "format action @frame".
    std::vector<std::string> adTrace() {
        // Other trace events are passed over. A missing field reads as "?" or -1, so it shows up
        // in a failed comparison.
        std::vector<std::string> out;
        for (const auto& line : world_.trace().lines()) {
            if (line.value("event", "") != "ad") continue;
            out.push_back(line.value("format", "?") + " " + line.value("action", "?") + " @" +
                          std::to_string(line.value("frame", -1)));
        }
        return out;
    }

    World world_;
    PhaseProbe* probe_ = nullptr;
    AdHost* host_ = nullptr;
};

// Before an install there is no SDK to find. Installing again with other settings gives back the
// same host, so the pointer taken earlier still matches.
TEST_F(AdHostTest, TheSdkIsFoundOnlyThroughAnInstalledHost) {
    EXPECT_EQ(adSdk(world_), nullptr);
    AdHost& host = install();
    EXPECT_EQ(adSdk(world_), &host.network());
    AdHost& again = installAds(world_, network(0.0, 0.0), {});
    EXPECT_EQ(&again, &host);
    EXPECT_EQ(adSdk(world_), &host.network());
}

// Each choice gets a World of its own, because installing twice into one World returns the first
// host.
TEST_F(AdHostTest, TheClockIsTicksHeadlessAndRealTimeInAWindowUnlessChosen) {
    World window;
    AdHostOptions options;
    EXPECT_EQ(installAds(window, {}, options).clock(), adsdk::NetworkClock::Steady);
    World headless;
    options.headless = true;
    EXPECT_EQ(installAds(headless, {}, options).clock(), adsdk::NetworkClock::Ticks);
    World chosen;
    // `headless` is still true from the case before, so Steady here shows that an explicit clock
    // wins over the headless default.
    options.clock = adsdk::NetworkClock::Steady;
    EXPECT_EQ(installAds(chosen, {}, options).clock(), adsdk::NetworkClock::Steady);
}

// A load requested before frame 1 with 0.25 s latency is answered at the start of the frame
// whose start time is 0.25 s: frame 5 at 1/16 s a frame. Init is answered in frame 1.
TEST_F(AdHostTest, OutcomesArriveInTheFrameTheirLatencyEndsAndAreTraced) {
    install(network(1.0, 0.25));
    auto banner = host_->network().createBanner("unit-b", adsdk::BannerSize::FullWidth,
                                                adsdk::BannerAnchor::Top);
    std::vector<double> loadedAt;
    adsdk::AdSlotEvents events;
    events.onLoaded = [&] { loadedAt.push_back(world_.clock().unscaledTime()); };
    banner->subscribe(events);
    banner->load({});
    // Eight frames go three past the expected answer, so a second onLoaded would be caught by the
    // size check.
    frames(8);
    ASSERT_EQ(loadedAt.size(), 1u);
    // Frame 5 starts after four whole frames: 4 / 16 = 0.25 s.
    EXPECT_DOUBLE_EQ(loadedAt[0], 0.25);
    // The request is traced at frame 0, ahead of the init at frame 1: a load may be asked for
    // before the init has been answered.
    EXPECT_EQ(adTrace(),
              (std::vector<std::string>{"banner request @0", "sdk init @1", "banner loaded @5"}));
}

TEST_F(AdHostTest, EventsAreDeliveredOnlyAtFrameStartOnTheMainThread) {
    // A fill rate of one half leaves room for both outcomes, so the success and the failure
    // handler can each be reached.
    install(network(0.5, 0.0));
    std::vector<std::string> phases;
    bool otherThread = false;
    const auto mainThread = std::this_thread::get_id();
    // Shared by both handlers. Once another thread has been seen the flag stays set, so one stray
    // delivery is enough to fail the test.
    auto note = [&] {
        phases.push_back(probe_->now);
        otherThread = otherThread || std::this_thread::get_id() != mainThread;
    };
    auto rewarded = host_->network().createRewarded("unit-r");
    adsdk::AdSlotEvents events;
    events.onLoaded = note;
    events.onLoadFailed = [&](std::string_view) {
        note();
        // Asks again from inside the failure handler, which also tries out a load() made during
        // delivery.
        rewarded->load({});  // answered no earlier than the next frame
    };
    rewarded->subscribe(events);
    rewarded->load({});

    // Time passes and the worker has queued the outcome, but no frame has started: nothing runs.
    host_->network().tick(1.0);
    // settle() has to succeed first; otherwise the empty list below could just mean that the
    // outcome was not ready yet.
    ASSERT_TRUE(host_->network().settle());
    EXPECT_TRUE(phases.empty());

    frames(12);
    // Guards the loop below, which would pass without checking anything if no event had arrived.
    EXPECT_FALSE(phases.empty());
    EXPECT_FALSE(otherThread);
    for (const std::string& phase : phases)
        EXPECT_EQ(phase, "frameStarted");
}

// Runs twice with different closing times, so a fixed time inside the host could not satisfy both
// rounds.
TEST_F(AdHostTest, HeadlessFullscreenAdSuspendsGameTimeAndClosesAfterTheSetTime) {
    for (const double autoClose : {1.0, 0.5}) {
        SCOPED_TRACE(autoClose);
        World world;
        world.setLogToStderr(false);
        AdHostOptions options;
        options.headless = true;
        options.autoCloseSeconds = autoClose;
        AdHost& host = installAds(world, network(1.0, 0.0), options);
        host.network().initialise({});
        auto slot = host.network().createInterstitial("unit-i");
        bool closed = false;
        adsdk::AdSlotEvents events;
        events.onClosed = [&] { closed = true; };
        slot->subscribe(events);
        slot->load({});
        world.runFrame(kFrame);
        world.runFrame(kFrame);
        ASSERT_TRUE(slot->isLoaded());
        slot->show();

        // Taken after show(), so the comparison at the end covers just the time the ad was open.
        const auto frame = world.clock().frame();
        const double gameTime = world.clock().gameTime();
        int suspended = 0;
        // The limit of 1000 turns an ad that never closes into a failed count instead of an
        // endless loop.
        while (host.fullscreenOpen() && suspended < 1000) {
            host.suspendedFrame(kFrame);
            ++suspended;
        }
        // With frames of 1/16 s, 1.0 s takes 16 suspended frames and 0.5 s takes 8. Both divisions
        // are exact, so the cast loses nothing.
        EXPECT_EQ(suspended, static_cast<int>(autoClose / kFrame));
        EXPECT_TRUE(closed) << "the close is delivered in the suspended frame that closed it";
        EXPECT_EQ(world.clock().frame(), frame);
        EXPECT_EQ(world.clock().gameTime(), gameTime);
    }
}

TEST_F(AdHostTest, AWindowedAdStaysOpenUntilClosed) {
    install(network(1.0, 0.0), /*headless=*/false);
    const auto slot = openInterstitial(nullptr);
    // 200 frames are 12.5 s, far beyond the 1 s after which a headless ad would have closed.
    for (int i = 0; i < 200; ++i)
        host_->suspendedFrame(kFrame);
    EXPECT_TRUE(host_->fullscreenOpen());
}

TEST_F(AdHostTest, InputIsNotTakenWithoutAnOpenAd) {
    install(network(1.0, 0.0), /*headless=*/false);
    // A point 5 px inside the button's corner: the input is refused because no ad is open, not
    // because it misses the button.
    const glm::vec2 onClose = adsdk::closeButtonBox(host_->screenSize()).position + 5.0f;
    EXPECT_FALSE(host_->handleEvent(render::KeyEvent{"escape", true, false}));
    EXPECT_FALSE(host_->handleEvent(render::MouseButtonEvent{1, true, onClose}));
    EXPECT_FALSE(host_->handleEvent(render::MouseButtonEvent{1, false, onClose}));
    EXPECT_FALSE(host_->handleEvent(render::FingerEvent{1, render::FingerPhase::Down, onClose}));
}

// One input sequence and whether the ad is closed once the whole sequence has been handled.
struct CloseCase {
    const char* name;
    std::vector<render::InputEvent> events;  // positions: "on" is inside the close button
    bool closes;
};

TEST_F(AdHostTest, CloseButtonAndEscapeCloseTheAdAndEveryInputIsTaken) {
    const glm::ivec2 screen{1280, 720};
    const adsdk::ScreenBox box = adsdk::closeButtonBox(screen);
    // `on` is the button's centre and `off` the middle of the screen, far from the button in its
    // corner.
    const glm::vec2 on = box.position + box.size * 0.5f;
    const glm::vec2 off{screen.x * 0.5f, screen.y * 0.5f};
    using render::FingerEvent;
    using render::FingerPhase;
    using render::KeyEvent;
    using render::MouseButtonEvent;
    // The table pins down what counts as a close: a fresh press of escape, or a press and a
    // release that both land on the button, made with the left mouse button or by one and the same
    // finger.
    const std::vector<CloseCase> cases = {
        {"escape", {KeyEvent{"escape", true, false}}, true},
        {"escape auto-repeat", {KeyEvent{"escape", true, true}}, false},
        {"another key", {KeyEvent{"space", true, false}, KeyEvent{"space", false, false}}, false},
        {"click on X", {MouseButtonEvent{1, true, on}, MouseButtonEvent{1, false, on}}, true},
        {"press on X, release off",
         {MouseButtonEvent{1, true, on}, MouseButtonEvent{1, false, off}},
         false},
        {"press off, release on X",
         {MouseButtonEvent{1, true, off}, MouseButtonEvent{1, false, on}},
         false},
        {"right click on X",
         {MouseButtonEvent{3, true, on}, MouseButtonEvent{3, false, on}},
         false},
        {"click elsewhere",
         {MouseButtonEvent{1, true, off}, MouseButtonEvent{1, false, off}},
         false},
        {"tap on X",
         {FingerEvent{7, FingerPhase::Down, on}, FingerEvent{7, FingerPhase::Up, on}},
         true},
        {"tap on X lifted by another finger",
         {FingerEvent{7, FingerPhase::Down, on}, FingerEvent{8, FingerPhase::Up, on}},
         false},
        {"tap on X slid off",
         {FingerEvent{7, FingerPhase::Down, on}, FingerEvent{7, FingerPhase::Move, off},
          FingerEvent{7, FingerPhase::Up, off}},
         false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new World for each case, so a half-finished press or a closed ad does not carry over
        // into the next.
        World world;
        world.setLogToStderr(false);
        AdHostOptions options;
        options.clock = adsdk::NetworkClock::Ticks;
        // host_ now points into this round's World and must not be used once the round is over.
        host_ = &installAds(world, network(1.0, 0.0), options);
        host_->network().initialise({});
        host_->setScreenSize(screen);
        auto slot = host_->network().createInterstitial("unit-i");
        slot->load({});
        world.runFrame(kFrame);
        world.runFrame(kFrame);
        slot->show();
        ASSERT_TRUE(host_->fullscreenOpen());
        for (const render::InputEvent& event : c.events)
            EXPECT_TRUE(host_->handleEvent(event)) << "input behind an open ad is the ad's";
        // Checked after the last event only. The event that closes the ad has to be reported as
        // taken too, as the loop above expects true for each one.
        EXPECT_EQ(!host_->fullscreenOpen(), c.closes);
    }
}

TEST_F(AdHostTest, QuitAndResizeAreLeftToTheAppAndResizeMovesTheCloseButton) {
    install(network(1.0, 0.0), /*headless=*/false);
    std::vector<std::string> log;
    const auto slot = openInterstitial(&log);
    EXPECT_FALSE(host_->handleEvent(render::QuitEvent{}));
    // The resize is used and still reported as not taken, so the app can act on it as well.
    EXPECT_FALSE(host_->handleEvent(render::ResizeEvent{640, 360}));
    EXPECT_EQ(host_->screenSize(), glm::ivec2(640, 360));

    // The old (1280x720) button's centre is off the screen's right edge at 640x360.
    const adsdk::ScreenBox big = adsdk::closeButtonBox({1280, 720});
    const glm::vec2 oldCentre = big.position + big.size * 0.5f;
    // The button is worked out from the current screen size, so a click where it used to be must
    // leave the ad open.
    host_->handleEvent(render::MouseButtonEvent{1, true, oldCentre});
    host_->handleEvent(render::MouseButtonEvent{1, false, oldCentre});
    EXPECT_TRUE(host_->fullscreenOpen());

    const adsdk::ScreenBox small = adsdk::closeButtonBox({640, 360});
    const glm::vec2 newCentre = small.position + small.size * 0.5f;
    host_->handleEvent(render::MouseButtonEvent{1, true, newCentre});
    host_->handleEvent(render::MouseButtonEvent{1, false, newCentre});
    EXPECT_FALSE(host_->fullscreenOpen());

    // The close reaches the game at the next frame's start, like every other event.
    EXPECT_TRUE(log.empty());
    // No frame has run since the click, which is why the log was still empty. This one delivers
    // the close, and the exact comparison shows that it came once.
    world_.runFrame(kFrame);
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
}

}  // namespace
}  // namespace cr
