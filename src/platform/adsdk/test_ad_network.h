#pragma once
// An ad network for development and tests, behind the AdSdk interface. It behaves like a real
// one: loads take time and can fail (fill rate, latency and an "off" mode come from
// TestNetworkSettings), and outcomes arrive from a worker thread of its own. Events wait in a
// queue until the main loop calls pumpEvents(), which runs the handlers on the calling thread.
//
// It also stands in for the SDK's own drawing: the app asks each frame whether a full-screen ad
// is open (and draws it), and where the banner is. A rewarded video grants its reward when it is
// closed after at least `minRewardViewSeconds` on screen (0 by default: always).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adsdk/ad_sdk.h"
#include "platform/adsdk/network_clock.h"
#include "platform/adsdk/test_network_settings.h"

namespace cr::adsdk {

namespace detail {
class NetworkCore;
}

struct TestAdNetworkOptions {
    std::uint64_t seed = 0x5eed;  // same seed, same fill outcomes in the same load order
    NetworkClock clock = NetworkClock::Steady;
    bool headless = false;          // no one can press close: full-screen ads close by themselves
    double autoCloseSeconds = 1.0;  // ... after this long on the network clock
    double minRewardViewSeconds = 0.0;
};

// What to draw while a full-screen ad is open.
struct FullscreenAdDrawState {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    std::string label;
    double secondsOpen = 0.0;
};

struct BannerDrawState {
    std::string adUnitId;
    BannerSize size = BannerSize::FullWidth;
    BannerAnchor anchor = BannerAnchor::Bottom;
    bool loaded = false;
    bool visible = false;
};

// Called on the main thread. format: "banner", "interstitial" or "rewarded" ("" for init).
// action: init, request, loaded, failed, show, opened, closed, reward or hide.
using AdTraceHook = std::function<void(std::string_view format, std::string_view action)>;

std::string_view adFormatName(AdFormat format);

class TestAdNetwork final : public AdSdk {
  public:
    explicit TestAdNetwork(TestNetworkSettings settings = {}, TestAdNetworkOptions options = {});
    // Joins the worker at once, dropping pending loads. Slots that outlive the network do nothing.
    ~TestAdNetwork() override;
    TestAdNetwork(const TestAdNetwork&) = delete;
    TestAdNetwork& operator=(const TestAdNetwork&) = delete;

    // Only the first call counts. Loads requested before it fail with "ad SDK not initialised".
    void initialise(std::function<void()> onComplete) override;
    std::shared_ptr<BannerSlot> createBanner(std::string_view adUnitId, BannerSize size,
                                             BannerAnchor anchor) override;
    std::shared_ptr<InterstitialSlot> createInterstitial(std::string_view adUnitId) override;
    std::shared_ptr<RewardedSlot> createRewarded(std::string_view adUnitId) override;

    // Start of each frame, main thread: delivers the events queued so far, in arrival order.
    // Events queued while it runs (say, by a handler that loads again) wait for the next call.
    void pumpEvents();
    // Every frame with the frame's unscaled duration. Moves the tick clock (NetworkClock::Ticks)
    // and closes a headless full-screen ad whose time is up.
    void tick(double unscaledSeconds);

    // Empty when no full-screen ad is open.
    std::optional<FullscreenAdDrawState> fullscreenAdOpen() const;
    // The close button: closes the open full-screen ad; does nothing when none is open.
    void closeFullscreenAd();
    // The newest banner slot still alive, if any.
    std::optional<BannerDrawState> bannerState() const;

    void setTraceHook(AdTraceHook hook);
    // The network clock, in seconds.
    double clockSeconds() const;
    // Waits until the worker has queued every outcome that is due now. For tests and tools that
    // need to know "nothing more will arrive before time moves". False on time-out.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const TestNetworkSettings& settings() const;

  private:
    std::shared_ptr<detail::NetworkCore> core_;
};

}  // namespace cr::adsdk
