#pragma once
// The advertising SDK seen by the game: one initialise call, then ad slots (a banner, an
// interstitial, a rewarded video) that load asynchronously and report through event handlers.
// Everything here is called on the main thread; an implementation delivers events there too.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cr::adsdk {

enum class AdFormat { Banner, Interstitial, Rewarded };

// Where a banner sits on the screen.
enum class BannerAnchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Centre };

// The only banner size the game uses: as wide as the screen, the network picks the height.
enum class BannerSize { FullWidth };

// Parameters of one load. The game targets nothing (no keywords, no extras), so it is empty.
struct AdLoadParams {};

// Handlers for one slot's events. Any may be left empty. Setting them again replaces them all.
struct AdSlotEvents {
    std::function<void()> onLoaded;
    std::function<void(std::string_view reason)> onLoadFailed;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onRewardEarned;  // rewarded videos only
};

// One ad slot. Shared ownership: releasing the last reference drops the slot's pending events.
class AdSlot {
  public:
    virtual ~AdSlot() = default;
    virtual AdFormat format() const = 0;
    virtual const std::string& adUnitId() const = 0;
    virtual void subscribe(AdSlotEvents events) = 0;
    // Returns at once; the outcome arrives later as onLoaded or onLoadFailed. Ignored while a
    // load is pending or the slot holds a loaded ad (a full-screen ad until it is shown, a
    // banner for good: the game makes a new banner slot to get a new banner).
    virtual void load(const AdLoadParams& params) = 0;
};

class BannerSlot : public AdSlot {
  public:
    // Makes a loaded banner visible; does nothing before it has loaded.
    virtual void show() = 0;
    virtual void hide() = 0;
};

// An ad that covers the screen until the player closes it.
class FullscreenSlot : public AdSlot {
  public:
    // True from the delivery of onLoaded until show() is called.
    virtual bool isLoaded() const = 0;
    // Goes full screen when loaded; otherwise does nothing and reports nothing.
    virtual void show() = 0;
};

class InterstitialSlot : public FullscreenSlot {};
class RewardedSlot : public FullscreenSlot {};

class AdSdk {
  public:
    virtual ~AdSdk() = default;
    // Called once, before the first load. onComplete arrives later as an event.
    virtual void initialise(std::function<void()> onComplete) = 0;
    virtual std::shared_ptr<BannerSlot> createBanner(std::string_view adUnitId, BannerSize size,
                                                     BannerAnchor anchor) = 0;
    virtual std::shared_ptr<InterstitialSlot> createInterstitial(std::string_view adUnitId) = 0;
    virtual std::shared_ptr<RewardedSlot> createRewarded(std::string_view adUnitId) = 0;
};

}  // namespace cr::adsdk
