// The game's ad service (QuorvelMonetization) against the test ad network, through World frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ad_service_fixture.h"
#include "platform/scene/scene_loader.h"

namespace cr::test {
namespace {

using game::QuorvelMonetization;
using game::StaticVariables;

// Adds `text` to the build list as scene `name`.
void addSceneText(World& world, const std::string& name, const std::string& text) {
    // The list's size is read before the scene is added, so each scene's index is its own place in
    // the list: the first one added to an empty list gets 0.
    world.sceneList().add(sceneFromText(name, static_cast<int>(world.sceneList().scenes().size()),
                                        text, "scenes/" + name + ".json"));
}

// Builds a scene with the service on one object and a second, bare object. The fields text is
// pasted as it is between the braces of a JSON object, so callers pass quoted "name": value pairs
// separated by commas, without outer braces.
std::string serviceScene(const std::string& serviceFields, const std::string& otherObject) {
    return R"({"format": 1, "objects": [
        {"name": "AdService", "components": [{"type": "QuorvelMonetization", "fields": {)" +
           serviceFields + R"(}}]},
        {"name": ")" +
           otherObject + R"("}]})";
}

int serviceCount(const World& world) {
    int n = 0;
    for (const Entity* e : world.entities()) {
        // An entity waiting to be destroyed can still be in the list, so it is skipped; otherwise
        // a discarded copy of the service would be counted beside the live one.
        if (!e->isDestroyPending() && e->component<QuorvelMonetization>()) ++n;
    }
    return n;
}

TEST_F(AdServiceTest, LoadingTheServicesSceneAgainKeepsOneServiceWithNoNewRequests) {
    installHost("fill=1,latency=0.25");
    addSceneText(world_, "Menu",
                 serviceScene(R"("MonetizationAsset": "monetization", "BannerAdPosition": "Top")",
                              "MenuCanvas"));
    // The level holds its own copy, set differently: it must take no part either.
    addSceneText(world_, "Level",
                 serviceScene(R"("MonetizationAsset": "monetization", "UseInterstitialAds": false)",
                              "Course"));
    // The first load happens at once, so the instance can be taken here, before any frame has run,
    // and compared by address after each later load.
    ASSERT_TRUE(world_.loadNow("Menu"));
    QuorvelMonetization* service = QuorvelMonetization::Instance();
    ASSERT_NE(service, nullptr);
    // Ten frames are 0.625 s, well past the 0.25 s latency, so all three first requests have had
    // their outcome before the reloads begin.
    frames(10);
    ASSERT_TRUE(StaticVariables::isBannerLoaded);
    // Holding these shared pointers keeps the slots alive, so a replacement could not reuse an old
    // address and pass the equality checks at the end.
    const auto interstitial = service->interstitial();
    const auto rewarded = service->rewardedVideo();
    const auto banner = service->banner();

    // The first step reloads the scene that is already active, the second brings in a copy with
    // different fields, and the third returns to a scene seen before.
    for (const char* scene : {"Menu", "Level", "Menu"}) {
        SCOPED_TRACE(scene);
        world_.requestLoad(scene);
        frames(10);
        ASSERT_EQ(world_.activeSceneName(), scene);
        EXPECT_EQ(serviceCount(world_), 1);
        EXPECT_EQ(QuorvelMonetization::Instance(), service);
        EXPECT_TRUE(service->UseInterstitialAds) << "the copy's fields reached the live service";
    }
    // The counts cover the whole trace, the first load included, so a total of one means that the
    // three reloads added nothing.
    EXPECT_EQ(adEvents("sdk", "init"), 1);
    for (const char* format : {"banner", "interstitial", "rewarded"})
        EXPECT_EQ(adEvents(format, "request"), 1) << format;
    EXPECT_EQ(service->interstitial(), interstitial);
    EXPECT_EQ(service->rewardedVideo(), rewarded);
    EXPECT_EQ(service->banner(), banner);
    const auto state = host_->network().bannerState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->visible);
    EXPECT_EQ(state->anchor, adsdk::BannerAnchor::Top);
}

TEST_F(AdServiceTest, AdUnitIdsComeFromTheSettingsAsset) {
    installHost("fill=1,latency=0.25");
    QuorvelMonetization& service = addService();
    // The service begins in this frame and creates its slots there. The ids can be read at once,
    // although the loads are still four frames away.
    frames(1);
    ASSERT_TRUE(service.interstitial() && service.rewardedVideo() && service.banner());
    EXPECT_EQ(service.interstitial()->adUnitId(), "test-interstitial-0001");
    EXPECT_EQ(service.rewardedVideo()->adUnitId(), "test-rewarded-0001");
    EXPECT_EQ(service.banner()->adUnitId(), "test-banner-0001");
}

// One ad format of the service: its show operation, its slot and its on/off field.
struct FormatCase {
    const char* format;
    // Pointers to members let one test body drive each format; they are called on a service as
    // (service.*c.show)() and service.*c.use.
    void (QuorvelMonetization::*show)();
    // The service's getters return different slot types, so each case wraps its getter in a lambda
    // that converts the result to the common base. The lambdas capture nothing, which lets them be
    // stored as plain function pointers.
    std::shared_ptr<adsdk::AdSlot> (*slot)(const QuorvelMonetization&);
    bool QuorvelMonetization::*use;
};

// GoogleTest uses this operator to print the parameter of a test, so a failure names the format
// instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    return out << c.format;
}

// Serves both as the parameter list of the suite and as the list of other formats checked when one
// is switched off. A format added here joins both.
const FormatCase kFormats[] = {
    {"interstitial", &QuorvelMonetization::ShowInterstitial,
     [](const QuorvelMonetization& q) -> std::shared_ptr<adsdk::AdSlot> {
         return q.interstitial();
     },
     &QuorvelMonetization::UseInterstitialAds},
    {"rewarded", &QuorvelMonetization::ShowRewardBasedVideo,
     [](const QuorvelMonetization& q) -> std::shared_ptr<adsdk::AdSlot> {
         return q.rewardedVideo();
     },
     &QuorvelMonetization::UseRewardAds},
    {"banner", &QuorvelMonetization::ShowBannerAd,
     [](const QuorvelMonetization& q) -> std::shared_ptr<adsdk::AdSlot> { return q.banner(); },
     &QuorvelMonetization::UseBannerAds},
};

class AdServiceFormatTest : public AdServiceTest, public ::testing::WithParamInterface<FormatCase> {
  protected:
    // Loaded: a full-screen ad ready to show, or the banner's network state.
    bool loaded(const std::shared_ptr<adsdk::AdSlot>& slot) {
        if (!slot) return false;
        // The cast gives null for the banner, which is not a full-screen slot; its loaded flag is
        // then read from the network's banner state, which may be absent.
        if (auto full = std::dynamic_pointer_cast<adsdk::FullscreenSlot>(slot)) {
            return full->isLoaded();
        }
        const auto state = host_->network().bannerState();
        return state && state->loaded;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, AdServiceFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& p) { return std::string(p.param.format); });

TEST_P(AdServiceFormatTest, ShowBeforeTheLoadRequestsAnewAndTheShowAfterItShows) {
    const FormatCase& c = GetParam();
    installHost("fill=1,latency=0.25");
    QuorvelMonetization& service = addService();
    frames(1);
    // A weak pointer watches the slot without owning it. A shared one would keep the old slot
    // alive and the expiry check below would fail.
    const std::weak_ptr<adsdk::AdSlot> first = c.slot(service);
    ASSERT_FALSE(first.expired());
    ASSERT_FALSE(loaded(first.lock()));
    EXPECT_EQ(adEvents(c.format, "request"), 1);

    (service.*c.show)();
    EXPECT_TRUE(first.expired()) << "a show before the load replaces the ad with a new request";
    EXPECT_TRUE(c.slot(service));
    EXPECT_EQ(adEvents(c.format, "request"), 2);
    EXPECT_EQ(adEvents(c.format, "show"), 0);

    // The slot is fetched again on each try because the show above replaced it; the first one is
    // gone.
    ASSERT_TRUE(framesUntil([&] { return loaded(c.slot(service)); }));
    EXPECT_EQ(adEvents(c.format, "loaded"), 1) << "the first request's outcome was dropped";
    if (std::string(c.format) == "banner") {
        // The banner shows itself as soon as it has loaded.
        EXPECT_EQ(adEvents(c.format, "show"), 1);
        EXPECT_TRUE(host_->network().bannerState()->visible);
    } else {
        (service.*c.show)();
        EXPECT_EQ(adEvents(c.format, "show"), 1);
        EXPECT_TRUE(host_->fullscreenOpen());
    }
    // Still the first request and the one made by the early show: showing a loaded ad has not
    // asked for another so far.
    EXPECT_EQ(adEvents(c.format, "request"), 2);
}

TEST_P(AdServiceFormatTest, WithTheFormatOffNothingOfItIsEverRequested) {
    const FormatCase& c = GetParam();
    installHost("fill=1,latency=0.25");
    // The field is cleared in the configure step, before the service begins, because the requests
    // are made when it begins.
    QuorvelMonetization& service = addService([&](QuorvelMonetization& q) { q.*c.use = false; });
    frames(10);
    for (int i = 0; i < 3; ++i) {
        (service.*c.show)();
        // Six frames are 0.375 s, longer than the latency, so a request wrongly made by one show
        // would have time to load and be opened by the next.
        frames(6);
    }
    EXPECT_EQ(adEvents(c.format, "request"), 0);
    EXPECT_FALSE(c.slot(service));
    EXPECT_FALSE(host_->fullscreenOpen());
    // The other formats still work.
    for (const FormatCase& other : kFormats) {
        if (std::string(other.format) != c.format) {
            EXPECT_GE(adEvents(other.format, "request"), 1) << other.format;
        }
    }
}

// Closed by time (headless) or by the Escape key (a window): the game is suspended while it is
// open, and a new interstitial is loading as soon as it closes.
TEST_F(AdServiceTest, AShownInterstitialSuspendsTheGameAndLeavesANewOneLoading) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        // Each pass builds its own world, because the trace counts and the frame numbers must
        // start afresh for each of the two ways of closing.
        World world;
        world.setLogToStderr(false);
        world.trace().openInMemory();
        // The static variables outlive a world, so without this the second pass would start with
        // the values left by the first.
        StaticVariables::restoreInitialValues();
        AdHostOptions options;
        options.headless = headless;
        options.clock = adsdk::NetworkClock::Ticks;
        AdHost& host = installAds(world, {}, options);
        auto& service = world.create("AdService").add<QuorvelMonetization>();
        service.MonetizationAsset.name = "monetization";
        // The slot is tested for null first because it does not exist until the service has begun,
        // which happens in the first of these frames.
        for (int i = 0; i < 20 && !(service.interstitial() && service.interstitial()->isLoaded());
             ++i) {
            world.runFrame(kFrame);
        }
        ASSERT_TRUE(service.interstitial()->isLoaded());
        const std::weak_ptr<adsdk::InterstitialSlot> shown = service.interstitial();
        service.ShowInterstitial();
        ASSERT_TRUE(host.fullscreenOpen());

        const auto frame = world.clock().frame();
        const double gameTime = world.clock().gameTime();
        int suspended = 0;
        // The limit of 200 turns an ad that stays open into a failed count below instead of an
        // endless loop.
        for (; host.fullscreenOpen() && suspended < 200; ++suspended) {
            // Thirty suspended frames are 1.875 s, past the 1 s after which the headless ad
            // closes, so this pass also shows that an ad in a window waits for the key. The key
            // comes before the 31st suspended frame, hence the expected 31.
            if (!headless && suspended == 30) host.handleEvent(render::KeyEvent{"escape", true});
            host.suspendedFrame(kFrame);
            ASSERT_EQ(world.clock().frame(), frame);
            ASSERT_EQ(world.clock().gameTime(), gameTime);
        }
        EXPECT_EQ(suspended, headless ? 16 : 31);  // 1 s at 1/16 s a frame, or the key press
        // The close was delivered in the suspended frame that closed the ad.

        const auto next = service.interstitial();
        ASSERT_TRUE(next);
        EXPECT_TRUE(shown.expired()) << "the shown ad was replaced by a new one";
        EXPECT_FALSE(next->isLoaded());
        int requests = 0;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == "ad" && line.value("format", "") == "interstitial" &&
                line.value("action", "") == "request") {
                ++requests;
            }
        }
        // One request was made when the service began and one when the shown ad closed.
        EXPECT_EQ(requests, 2);
        for (int i = 0; i < 20 && !next->isLoaded(); ++i)
            world.runFrame(kFrame);
        EXPECT_TRUE(next->isLoaded());
    }
}

// The pause before the request that follows the `n`-th failed rewarded-video load in a row.
double rewardRetryPause(int n) {
    // Starts at the first pause and doubles once per further failure, up to the limit. For n = 3
    // that is 1, 2, 4 s; for n = 7 the doubling of 32 gives 64, which is cut to 60.
    double pause = QuorvelMonetization::kFirstRewardRetrySeconds;
    for (int i = 1; i < n; ++i)
        pause = std::min(2.0 * pause, QuorvelMonetization::kLongestRewardRetrySeconds);
    return pause;
}

// A rewarded-video trace line cut down to what the pause check needs. Pauses are worked out from
// differences between frame numbers, so no time has to be stored.
struct RewardedEvent {
    int frame;
    std::string action;
};

// A rewarded video that never fills is asked for again after a pause that doubles from 1 s to
// 60 s, not every frame; the pause runs on real time, so it runs out with game time frozen too.
TEST_F(AdServiceTest, AFailingRewardedVideoIsRequestedAgainAfterAGrowingPause) {
    installHost("fill=0,latency=0");
    world_.clock().setTimeScale(0.0);  // as behind a result panel
    addService();
    // The pauses 1 + 2 + 4 + 8 + 16 + 32 and four of 60 add up to 303 s, and the next request
    // would come at 363 s. Stopping at 320 s therefore leaves exactly ten pauses and eleven
    // requests.
    const double seconds = 320.0;
    frames(static_cast<int>(seconds / kFrame));

    std::vector<RewardedEvent> events;
    for (const auto& line : world_.trace().lines()) {
        if (line.value("event", "") == "ad" && line.value("format", "") == "rewarded")
            events.push_back({line.value("frame", -1), line.value("action", "")});
    }
    // request, failed, request, failed, ...: each request after a failure comes the pause later.
    std::vector<double> pauses;
    // Event 0 is the first request, so failures sit at odd indexes, each followed by its retry.
    // The bound i + 1 leaves out the last failure, whose retry has not come yet.
    for (std::size_t i = 1; i + 1 < events.size(); i += 2) {
        ASSERT_EQ(events[i].action, "failed") << i;
        ASSERT_EQ(events[i + 1].action, "request") << i;
        // The frame length of 1/16 s is exact in binary, so 16 frames give exactly 1.0 and the
        // list can be compared without a tolerance.
        pauses.push_back((events[i + 1].frame - events[i].frame) * kFrame);
    }
    EXPECT_EQ(pauses, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60, 60, 60}));
    EXPECT_EQ(adEvents("rewarded", "request"), 11);  // it was once a request every frame
    EXPECT_EQ(world_.clock().gameTime(), 0.0);
}

// With some loads filling, the pause starts again at 1 s after each successful load: a rewarded
// video is shown whenever one has loaded, so its close asks for the next at once.
TEST_F(AdServiceTest, ALoadedRewardedVideoStartsThePausesAgainFromTheFirst) {
    installHost("fill=0.4,latency=0");
    QuorvelMonetization& service = addService();
    // This is 9600 app frames, enough for the mix of failed and filled loads that the checks at
    // the end demand.
    for (int i = 0; i < static_cast<int>(600.0 / kFrame); ++i) {
        if (!host_->fullscreenOpen() && service.rewardedVideo() &&
            service.rewardedVideo()->isLoaded()) {
            service.ShowRewardBasedVideo();
        }
        appFrame();
    }

    int failuresInRow = 0;
    // Raised at each load and not reset afterwards, so once a load has followed two failures in a
    // row, all later failures count as coming after such a run.
    int longestRunBeforeALoad = 0;
    int failuresAfterARun = 0;  // failures after a load that had come after two or more
    // At most one of these two frames is expected to be set when a request arrives: a failure sets
    // the first, a close sets the second, and the request checks and clears them.
    std::optional<int> retryDue;
    std::optional<int> closedAt;
    int checked = 0;
    for (const auto& line : world_.trace().lines()) {
        if (line.value("event", "") != "ad" || line.value("format", "") != "rewarded") continue;
        const int frame = line.value("frame", -1);
        const std::string action = line.value("action", "");
        if (action == "request") {
            if (retryDue) {
                EXPECT_EQ(frame, *retryDue) << "after " << failuresInRow << " failures";
                ++checked;
            }
            if (closedAt) {
                // The frame number stands still while the game is suspended, so the close and the
                // request that follows it carry the same number.
                EXPECT_EQ(frame, *closedAt) << "a closed video is replaced at once";
            }
            retryDue.reset();
            closedAt.reset();
        } else if (action == "failed") {
            // Counted before the pause is worked out, so the first failure passes 1. The second in
            // a row gives 2 s, which puts the retry 32 frames later.
            ++failuresInRow;
            if (longestRunBeforeALoad >= 2) ++failuresAfterARun;
            retryDue = frame + static_cast<int>(rewardRetryPause(failuresInRow) / kFrame);
        } else if (action == "loaded") {
            // The run must be recorded before the next line clears it.
            longestRunBeforeALoad = std::max(longestRunBeforeALoad, failuresInRow);
            failuresInRow = 0;
        } else if (action == "closed") {
            closedAt = frame;
        }
    }
    // The fill outcomes (seeded) must have given the case this test is about.
    EXPECT_GE(longestRunBeforeALoad, 2);
    EXPECT_GT(failuresAfterARun, 0);
    EXPECT_GT(checked, 10);
}

TEST_F(AdServiceTest, TheRewardChangesNothingButTheNextRequest) {
    // In window mode the video stays open until the key press below, so the test decides when it
    // closes.
    installHost("fill=1,latency=0.25", /*headless=*/false);
    StaticVariables::PlayerID = 2;
    StaticVariables::levelId = 7;
    QuorvelMonetization& service = addService();
    // Waiting for all three formats keeps late load events of the banner and the interstitial out
    // of the trace section examined after the mark.
    ASSERT_TRUE(framesUntil([&] {
        return service.rewardedVideo() && service.rewardedVideo()->isLoaded() &&
               StaticVariables::isBannerLoaded && service.interstitial()->isLoaded();
    }));
    const auto interstitial = service.interstitial();
    const auto banner = service.banner();
    const std::weak_ptr<adsdk::RewardedSlot> shown = service.rewardedVideo();
    // Remembers the trace length just before the show, so that what follows is the effect of this
    // one video.
    const std::size_t mark = world_.trace().lines().size();

    service.ShowRewardBasedVideo();
    ASSERT_TRUE(host_->fullscreenOpen());
    host_->suspendedFrame(kFrame);
    EXPECT_TRUE(host_->handleEvent(render::KeyEvent{"escape", true}));
    frames(1);

    EXPECT_EQ(adEventsSince(mark),
              (std::vector<std::string>{"rewarded show", "rewarded opened", "rewarded reward",
                                        "rewarded closed", "rewarded request"}));
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(service.rewardedVideo());
    // The reward and the close touch the rewarded slot alone: the other two slots are still the
    // same objects.
    EXPECT_EQ(service.interstitial(), interstitial);
    EXPECT_EQ(service.banner(), banner);
    EXPECT_EQ(StaticVariables::PlayerID, 2);
    EXPECT_EQ(StaticVariables::levelId, 7);
    EXPECT_TRUE(StaticVariables::isBannerLoaded);
    EXPECT_EQ(world_.clock().timeScale(), 1.0);
    // Checks each line since the mark, not just the ad lines, so any other kind of event caused by
    // the reward would fail here.
    for (std::size_t i = mark; i < world_.trace().lines().size(); ++i) {
        const std::string event = world_.trace().lines()[i].value("event", "");
        EXPECT_TRUE(event == "ad") << "unexpected trace event " << event;
    }
}

TEST_F(AdServiceTest, TheBannerShowsOnceLoadedAndLaterShowsMakeNoRequests) {
    installHost("fill=1,latency=0.25");
    QuorvelMonetization& service = addService(
        [](QuorvelMonetization& q) { q.BannerAdPosition = adsdk::BannerAnchor::BottomRight; });
    ASSERT_TRUE(framesUntil([] { return StaticVariables::isBannerLoaded; }));
    auto state = host_->network().bannerState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->loaded && state->visible);
    EXPECT_EQ(state->anchor, adsdk::BannerAnchor::BottomRight);
    EXPECT_EQ(adEvents("banner", "show"), 1);

    for (int i = 0; i < 3; ++i) {
        service.ShowBannerAd();
        frames(5);
    }
    EXPECT_EQ(adEvents("banner", "request"), 1);
    EXPECT_EQ(adEvents("banner", "show"), 1) << "showing a visible banner again does nothing";

    // Hiding keeps the loaded banner, so the next show makes it visible at once. That adds a
    // second show event but no request.
    service.HideBannerAd();
    EXPECT_FALSE(host_->network().bannerState()->visible);
    service.ShowBannerAd();
    EXPECT_TRUE(host_->network().bannerState()->visible);
    EXPECT_EQ(adEvents("banner", "hide"), 1);
    EXPECT_EQ(adEvents("banner", "show"), 2);
    EXPECT_EQ(adEvents("banner", "request"), 1);
}

// Reads a flag just before and just after the frame's start: it may only change between the two.
class FlagProbe : public WorldSystem {
  public:
    struct Seen {
        bool before;
        bool after;
    };
    std::vector<Seen> frames;
    void frameStarted(World&) override {
        // Both values start as the flag's present state; the second is overwritten when the Input
        // phase ends. The probe is added before the host so that this first reading comes before
        // the host delivers its outcomes.
        frames.push_back({StaticVariables::isBannerLoaded, StaticVariables::isBannerLoaded});
    }
    void phaseEnded(World&, FramePhase phase) override {
        // Relies on an entry pushed by frameStarted in the same frame, since back() on an empty
        // vector is undefined.
        if (phase == FramePhase::Input) frames.back().after = StaticVariables::isBannerLoaded;
    }
};

TEST_F(AdServiceTest, HandlersRunOnlyAtTheStartOfAFrame) {
    auto& probe = world_.addSystem(std::make_unique<FlagProbe>());  // before the host
    installHost("fill=1,latency=0.25");
    addService();
    frames(2);
    // The load is due and queued, but without a frame nothing is delivered.
    host_->network().tick(1.0);
    ASSERT_TRUE(host_->network().settle());
    EXPECT_FALSE(StaticVariables::isBannerLoaded);
    frames(3);
    ASSERT_TRUE(StaticVariables::isBannerLoaded);

    int flips = 0;
    bool last = false;
    for (const FlagProbe::Seen& seen : probe.frames) {
        // Each frame must start with the value the previous one had after its start. A change
        // later in a frame, or between frames as by the tick above, would break this chain.
        EXPECT_EQ(seen.before, last) << "changed outside the start of a frame";
        if (seen.before != seen.after) ++flips;
        last = seen.after;
    }
    EXPECT_EQ(flips, 1);
    // Index 2 is the third frame, the first one run after the load was queued, and so the one that
    // delivers it.
    EXPECT_FALSE(probe.frames[2].before);
    EXPECT_TRUE(probe.frames[2].after);
}

TEST_F(AdServiceTest, ADestroyedServiceClearsTheInstanceAndItsPendingAdsAreDropped) {
    installHost("fill=1,latency=0.25");
    QuorvelMonetization& service = addService();
    // One frame lets the service begin and send its requests, but the 0.25 s latency leaves them
    // all pending when the object is destroyed.
    frames(1);
    ASSERT_EQ(QuorvelMonetization::Instance(), &service);
    world_.destroy(service.entity());
    // Ten frames go well past the moment the loads were due, so an outcome that was still
    // delivered would show up in the checks.
    frames(10);
    EXPECT_EQ(QuorvelMonetization::Instance(), nullptr);
    EXPECT_EQ(adEvents("", "loaded"), 0);
    EXPECT_FALSE(StaticVariables::isBannerLoaded);
    EXPECT_FALSE(host_->network().bannerState());
}

TEST_F(AdServiceTest, WithoutAnSdkTheServiceDoesNothing) {
    // No host is installed here, so the service finds no SDK. The shows and the hide must all cope
    // with slots that were not created.
    QuorvelMonetization& service = addService();
    frames(2);
    service.ShowInterstitial();
    service.ShowRewardBasedVideo();
    service.ShowBannerAd();
    service.HideBannerAd();
    frames(2);
    EXPECT_FALSE(service.interstitial());
    EXPECT_FALSE(service.rewardedVideo());
    EXPECT_FALSE(service.banner());
    EXPECT_EQ(adEvents("", "request"), 0);
}

TEST_F(AdServiceTest, UnreadableAdSettingsAreLoggedAndEveryLoadFails) {
    // With a fill of 1 the network would fill these requests, so the failures below come from the
    // missing settings and not from chance.
    installHost("fill=1,latency=0");
    addService([](QuorvelMonetization& q) {
        q.MonetizationAsset.name = "no_such_settings";
        q.UseRewardAds = false;  // it would ask again after each failure
    });
    frames(4);
    bool warned = false;
    for (const auto& line : world_.trace().lines()) {
        const std::string text = line.value("value", "");
        // All three conditions must hold for the same trace line; once one line has matched, the
        // flag stays set.
        warned = warned || (line.value("event", "") == "log" &&
                            text.find("warning: ads:") != std::string::npos &&
                            text.find("no_such_settings") != std::string::npos);
    }
    EXPECT_TRUE(warned);
    // Exactly one failure each within these frames: unlike the rewarded video, these formats do
    // not ask again after a failed load.
    EXPECT_EQ(adEvents("interstitial", "failed"), 1);
    EXPECT_EQ(adEvents("banner", "failed"), 1);
    EXPECT_EQ(adEvents("", "loaded"), 0);
}

}  // namespace
}  // namespace cr::test
