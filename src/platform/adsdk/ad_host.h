#pragma once
// Where the game finds the advertising SDK. The app installs an AdHost system that owns the test
// ad network, hands its events to the game at the start of each frame, suspends the game's frames
// while a full-screen ad is open, and draws the ads.
//
// Its part of the frame:
//   frameStarted   delivers the network's events, so the game's ad handlers run on the main
//                  thread at the start of the frame (a handler that loads again is answered at
//                  the earliest in the next frame)
//   render         draws the banner over the frame, through the banner painter (see below)
//   EndOfFrame     moves the network's tick clock by the frame's unscaled time
// While a full-screen ad is open the app runs no world frames; it calls suspendedFrame,
// handleEvent and drawFullscreen instead, until fullscreenOpen() is false again.
//
// Trace: every network action is an `ad` event {"format", "action"}; format is "banner",
// "interstitial" or "rewarded", and "sdk" for the SDK's own initialisation (action "init").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/adsdk/ad_layout.h"
#include "platform/adsdk/ad_sdk.h"
#include "platform/adsdk/network_clock.h"
#include "platform/adsdk/test_ad_network.h"
#include "platform/adsdk/test_network_settings.h"
#include "platform/core/world_system.h"
#include "platform/render/handle.h"
#include "platform/render/input_events.h"

namespace cr {

class World;

namespace render {
class Renderer;
}

struct AdHostOptions {
    std::uint64_t seed = 0x5eed;  // the network's fill outcomes
    bool headless = false;        // no one can press close: full-screen ads close by themselves
    double autoCloseSeconds = 1.0;
    // Which clock the network runs on. Unset: real time in a window; in headless runs the tick
    // clock, moved by the frames' unscaled time, so latencies are counted in frames and scripted
    // runs come out the same every time.
    std::optional<adsdk::NetworkClock> clock;
};

class AdHost final : public WorldSystem {
  public:
    AdHost(World& world, const adsdk::TestNetworkSettings& settings, const AdHostOptions& options);
    AdHost(const AdHost&) = delete;
    AdHost& operator=(const AdHost&) = delete;

    adsdk::TestAdNetwork& network() { return network_; }
    adsdk::NetworkClock clock() const { return clock_; }

    // ---- While a full-screen ad covers the game ----
    bool fullscreenOpen() const;
    // One app frame with the game suspended: the network's clock moves (a headless ad closes
    // once its time is up) and its events are delivered.
    void suspendedFrame(double unscaledSeconds);
    // Input while a full-screen ad is open: a click or tap on the close button, or the Escape
    // key, closes it. True when the event was the ad's (every pointer and key event while an ad
    // is open); false with no ad open, and always for quit and resize events.
    bool handleEvent(const render::InputEvent& event);
    // The drawable size the close button is laid out for until the next draw or resize event.
    void setScreenSize(glm::ivec2 pixels);
    glm::ivec2 screenSize() const { return screen_; }

    // ---- Drawing (needs the render area; see ad_host_draw.cpp) ----
    // A clearly marked test ad over the whole window: coloured background, "TEST AD", the format
    // and ad unit id, and a close button. Nothing when no full-screen ad is open.
    void drawFullscreen(render::Renderer& renderer, glm::ivec2 screenPixels);
    // The banner strip at its anchor, reading "Test banner", while it is loaded and shown.
    void drawBanner(render::Renderer& renderer, glm::ivec2 screenPixels);
    // The screen space the banner takes (or will take once it has loaded) inside the safe area;
    // empty while the game has asked for no banner. The UI keeps its controls out of it.
    adsdk::ScreenBox bannerSpace(glm::ivec2 screenPixels) const;
    // What the screen's cut-outs take from each edge; the banner stays inside the rest.
    void setSafeArea(const SafeArea& safe) { safeArea_ = safe; }
    // The font for the ads' text. Unset, the host loads content/fonts/DejaVuSans.ttf itself.
    void setFont(render::FontId font) { font_ = font; }

    // What render() calls to draw the banner over the frame: it finds this frame's renderer and
    // drawable size and calls drawBanner. Set by the code that installs the renderer; unset (no
    // rendering), render() draws nothing.
    using BannerPainter = std::function<void(World&, AdHost&)>;
    void setBannerPainter(BannerPainter painter) { bannerPainter_ = std::move(painter); }

    // ---- WorldSystem ----
    void frameStarted(World& world) override;
    void phaseEnded(World& world, FramePhase phase) override;
    void render(World& world) override;

  private:
    void deliverEvents();
    void closeAd();
    render::FontId fontFor(render::Renderer& renderer);

    World& world_;
    adsdk::NetworkClock clock_;
    adsdk::TestAdNetwork network_;
    glm::ivec2 screen_{1280, 720};
    bool mousePressedOnClose_ = false;
    std::optional<std::int64_t> fingerOnClose_;
    BannerPainter bannerPainter_;
    SafeArea safeArea_;
    render::FontId font_{};
    // The font the host loaded itself, and for which renderer (fonts belong to one renderer).
    const render::Renderer* loadedFor_ = nullptr;
    render::FontId loadedFont_{};
    bool settleWarned_ = false;
};

// Adds the ad host to the world (one per world: a second call returns the first host).
AdHost& installAds(World& world, const adsdk::TestNetworkSettings& settings,
                   const AdHostOptions& options);

// The SDK of this run; nullptr when the app installed none.
adsdk::AdSdk* adSdk(World& world);

}  // namespace cr
