#pragma once
// The game's one ad service. It lives on an object of the first scene that holds it, survives
// every later scene load, keeps one interstitial, one rewarded video and one banner loading, shows
// an interstitial whenever a game moment asks for one and the banner as soon as it has loaded.
// A rewarded video that fails to load is asked for again after a pause that doubles with each
// failure in a row (1 s up to 60 s, counted in real time so it also runs while the game is
// frozen), so a network without fill is not asked every frame.
#include <memory>
#include <optional>
#include <string>

#include "ads/monetization_settings.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/core/asset_ref.h"
#include "platform/core/entity.h"

namespace game {

class QuorvelMonetization : public cr::Component {
  public:
    // The one live service; nullptr when no scene has created it (callers then show no ad).
    static QuorvelMonetization* Instance() { return _instance.get(); }

    cr::adsdk::BannerAnchor BannerAdPosition = cr::adsdk::BannerAnchor::Bottom;
    cr::AssetRef<cr::SettingsAsset> MonetizationAsset;
    bool UseBannerAds = true;
    bool UseInterstitialAds = true;
    bool UseRewardAds = true;

    void ShowInterstitial();
    void ShowBannerAd();
    void HideBannerAd();
    void ShowRewardBasedVideo();

    // For tests: the current ad objects.
    const std::shared_ptr<cr::adsdk::InterstitialSlot>& interstitial() const {
        return _interstitial;
    }
    const std::shared_ptr<cr::adsdk::RewardedSlot>& rewardedVideo() const {
        return _rewardBasedVideo;
    }
    const std::shared_ptr<cr::adsdk::BannerSlot>& banner() const { return _bannerView; }

    // The pause before the first new request after a failed rewarded-video load, and the longest.
    static constexpr double kFirstRewardRetrySeconds = 1.0;
    static constexpr double kLongestRewardRetrySeconds = 60.0;

  protected:
    void onCreated() override;
    void onBegin() override;
    void onDestroyed() override;
    void onFrame() override;

  private:
    void RequestBanner(cr::adsdk::BannerAnchor position);
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    static cr::adsdk::AdLoadParams CreateAdRequest() { return {}; }

    void HandleAdLoaded();
    void HandleAdFailedToLoad() {}
    void HandleAdOpened() {}
    void HandleAdClosed() {}
    void HandleInterstitialLoaded() {}
    void HandleInterstitialFailedToLoad() {}  // the next ShowInterstitial requests again
    void HandleInterstitialOpened() {}
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoOpened() {}
    void HandleRewardBasedVideoRewarded() {}  // the game grants no reward
    void HandleRewardBasedVideoClosed();

    std::string _bannerKey;
    std::shared_ptr<cr::adsdk::BannerSlot> _bannerView;
    std::shared_ptr<cr::adsdk::InterstitialSlot> _interstitial;
    std::string _interstitialKey;
    std::shared_ptr<cr::adsdk::RewardedSlot> _rewardBasedVideo;
    std::string _rewardedVideoKey;
    cr::adsdk::AdSdk* sdk_ = nullptr;
    // After a failed rewarded-video load: the real time (unscaled) of the next request, and the
    // pause the failure after that one will wait.
    std::optional<double> _rewardRetryAt;
    double _rewardRetryPause = kFirstRewardRetrySeconds;

    static inline cr::Ref<QuorvelMonetization> _instance;
};

}  // namespace game
