/*
 * Keeps one ad component alive across scene loads and runs its interstitial, rewarded video and
 * banner through the ad SDK. Starting copies the identifiers from the settings asset, then
 * requests the enabled kinds. Show calls for the two full-screen kinds display a loaded ad or
 * request a new one, and closing one requests its successor. A failed rewarded load schedules a
 * retry that the per-frame update fires, with a pause that grows up to a cap. The banner's loaded
 * flag is static state outside the component.
 */
#include "ads/quorvel_monetization.h"

#include <algorithm>

#include "platform/adsdk/ad_host.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<QuorvelMonetization> kDeclaration(
    "QuorvelMonetization", [](auto& d) {
        d.choice("BannerAdPosition", &QuorvelMonetization::BannerAdPosition,
                 {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"});
        d.field("MonetizationAsset", &QuorvelMonetization::MonetizationAsset);
        d.field("UseBannerAds", &QuorvelMonetization::UseBannerAds);
        d.field("UseInterstitialAds", &QuorvelMonetization::UseInterstitialAds);
        d.field("UseRewardAds", &QuorvelMonetization::UseRewardAds);
        d.operation("ShowInterstitial", &QuorvelMonetization::ShowInterstitial);
        d.operation("ShowBannerAd", &QuorvelMonetization::ShowBannerAd);
        d.operation("HideBannerAd", &QuorvelMonetization::HideBannerAd);
        d.operation("ShowRewardBasedVideo", &QuorvelMonetization::ShowRewardBasedVideo);
        // An empty name stops the check before a file is touched; otherwise the full load runs and
        // only its success counts.
        d.expect("MonetizationAsset names readable ad settings", [](const QuorvelMonetization& q) {
            MonetizationSettings settings;
            std::string error;
            return !q.MonetizationAsset.empty() &&
                   MonetizationSettings::load(q.MonetizationAsset.name, settings, error);
        });
    });
}  // namespace

void QuorvelMonetization::onCreated() {
    QuorvelMonetization* live = _instance.get();
    if (!live) {
        _instance = this;
    } else if (live != this) {
        // A second copy (its scene was loaded again): it takes no part.
        world().destroy(entity());
    }
    entity().keepAcrossLoads();
}

// A rejected copy is destroyed too, so only the instance that is registered clears the reference;
// otherwise removing the copy would drop the live one.
void QuorvelMonetization::onDestroyed() {
    if (_instance.get() == this) _instance.reset();
}

void QuorvelMonetization::onBegin() {
    // 1. The ad unit identifiers, copied once.
    MonetizationSettings settings;
    std::string error;
    // A failed load only logs: settings keeps its default strings and start-up carries on with
    // those.
    if (!MonetizationSettings::load(MonetizationAsset.name, settings, error)) {
        world().log("warning: ads: " + error);
    }
    _interstitialKey = settings.InterstitialKey;
    _rewardedVideoKey = settings.RewardVideoKey;
    _bannerKey = settings.BannerKey;

    // 2. The SDK, initialised without waiting for its completion; then the requests.
    sdk_ = cr::adSdk(world());
    // Without an SDK no slot is created and the request methods return at once, so later show
    // calls do nothing.
    if (!sdk_) return;
    sdk_->initialise([] {});
    if (UseInterstitialAds) RequestInterstitial();
    if (UseRewardAds) RequestRewardBasedVideo();
    if (UseBannerAds) RequestBanner(BannerAdPosition);
}

void QuorvelMonetization::RequestInterstitial() {
    if (!sdk_) return;
    _interstitial = sdk_->createInterstitial(_interstitialKey);
    cr::adsdk::AdSlotEvents events;
    events.onLoaded = [this] { HandleInterstitialLoaded(); };
    events.onLoadFailed = [this](std::string_view) { HandleInterstitialFailedToLoad(); };
    events.onOpening = [this] { HandleInterstitialOpened(); };
    events.onClosed = [this] { HandleInterstitialClosed(); };
    // Subscribed before loading, so an outcome reported during load() still reaches the handlers.
    _interstitial->subscribe(std::move(events));
    _interstitial->load(CreateAdRequest());
}

void QuorvelMonetization::onFrame() {
    // Unscaled time: the pause also runs out while game time is frozen behind a result panel.
    constexpr double kTolerance = 1e-9;
    // If a load failed at 100 s with a pause of 10 s, the first frame at 110 s or later retries;
    // the tolerance accepts a clock that rounding left a hair short. The request clears the time,
    // so one failure gives one retry.
    if (_rewardRetryAt && world().clock().unscaledTime() + kTolerance >= *_rewardRetryAt) {
        RequestRewardBasedVideo();
    }
}

void QuorvelMonetization::RequestRewardBasedVideo() {
    if (!sdk_) return;
    _rewardRetryAt.reset();  // this request is the one a pending retry would have made
    _rewardBasedVideo = sdk_->createRewarded(_rewardedVideoKey);
    cr::adsdk::AdSlotEvents events;
    events.onLoaded = [this] { HandleRewardBasedVideoLoaded(); };
    events.onLoadFailed = [this](std::string_view) { HandleRewardBasedVideoFailedToLoad(); };
    events.onOpening = [this] { HandleRewardBasedVideoOpened(); };
    events.onRewardEarned = [this] { HandleRewardBasedVideoRewarded(); };
    events.onClosed = [this] { HandleRewardBasedVideoClosed(); };
    _rewardBasedVideo->subscribe(std::move(events));
    _rewardBasedVideo->load(cr::adsdk::AdLoadParams{});
}

void QuorvelMonetization::RequestBanner(cr::adsdk::BannerAnchor position) {
    if (!sdk_) return;
    _bannerView = sdk_->createBanner(_bannerKey, cr::adsdk::BannerSize::FullWidth, position);
    cr::adsdk::AdSlotEvents events;
    events.onLoaded = [this] { HandleAdLoaded(); };
    events.onLoadFailed = [this](std::string_view) { HandleAdFailedToLoad(); };
    events.onOpening = [this] { HandleAdOpened(); };
    events.onClosed = [this] { HandleAdClosed(); };
    _bannerView->subscribe(std::move(events));
    _bannerView->load(CreateAdRequest());
}

void QuorvelMonetization::ShowInterstitial() {
    if (!UseInterstitialAds) return;
    if (_interstitial && _interstitial->isLoaded()) {
        _interstitial->show();
    } else {
        // This call shows nothing: the new ad has to load first, and a later call can show it.
        RequestInterstitial();
    }
}

void QuorvelMonetization::ShowBannerAd() {
    if (!UseBannerAds) return;
    if (_bannerView) _bannerView->show();
    if (!StaticVariables::isBannerLoaded) RequestBanner(BannerAdPosition);
}

void QuorvelMonetization::HideBannerAd() {
    if (!UseBannerAds) return;
    if (_bannerView) _bannerView->hide();
}

void QuorvelMonetization::ShowRewardBasedVideo() {
    if (!UseRewardAds) return;
    // Guarded: with no rewarded video requested yet this requests one.
    if (_rewardBasedVideo && _rewardBasedVideo->isLoaded()) {
        _rewardBasedVideo->show();
    } else {
        // Also cancels a waiting retry, so a show call during the pause does not lead to two
        // requests.
        RequestRewardBasedVideo();
    }
}

void QuorvelMonetization::HandleAdLoaded() {
    // Set before ShowBannerAd(), which requests a new banner while the flag is false and would
    // replace the one that has just loaded.
    StaticVariables::isBannerLoaded = true;
    ShowBannerAd();
}

void QuorvelMonetization::HandleInterstitialClosed() {
    RequestInterstitial();
}
void QuorvelMonetization::HandleRewardBasedVideoLoaded() {
    _rewardRetryPause = kFirstRewardRetrySeconds;
}
void QuorvelMonetization::HandleRewardBasedVideoFailedToLoad() {
    // The current pause is used before it doubles: if it began at 10 s with a cap of 60 s,
    // failures in a row would wait 10, 20, 40, then 60 s. A successful load returns it to the
    // first value.
    _rewardRetryAt = world().clock().unscaledTime() + _rewardRetryPause;
    _rewardRetryPause = std::min(2.0 * _rewardRetryPause, kLongestRewardRetrySeconds);
}
void QuorvelMonetization::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
}

}  // namespace game
