#include "platform/adsdk/ad_host.h"

#include <chrono>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/adsdk/ad_layout.h"
#include "platform/core/world.h"

namespace cr {

namespace {

// How long a frame waits for the network's worker to queue what is due. Only a stuck worker
// takes this long; the frame then goes on with the events that did arrive.
constexpr std::chrono::milliseconds kSettleTimeout{2000};

adsdk::TestAdNetworkOptions networkOptions(const AdHostOptions& options,
                                           adsdk::NetworkClock clock) {
    adsdk::TestAdNetworkOptions out;
    out.seed = options.seed;
    out.clock = clock;
    out.headless = options.headless;
    out.autoCloseSeconds = options.autoCloseSeconds;
    return out;
}

adsdk::NetworkClock chosenClock(const AdHostOptions& options) {
    if (options.clock) return *options.clock;
    return options.headless ? adsdk::NetworkClock::Ticks : adsdk::NetworkClock::Steady;
}

}  // namespace

AdHost::AdHost(World& world, const adsdk::TestNetworkSettings& settings,
               const AdHostOptions& options)
    : world_(world),
      clock_(chosenClock(options)),
      network_(settings, networkOptions(options, clock_)) {
    World* w = &world;  // the world owns this host, so it outlives the network and its hook
    network_.setTraceHook([w](std::string_view format, std::string_view action) {
        if (!w->trace().enabled()) return;
        w->trace().write("ad",
                         {{"format", format.empty() ? std::string("sdk") : std::string(format)},
                          {"action", std::string(action)}});
    });
}

bool AdHost::fullscreenOpen() const {
    return network_.fullscreenAdOpen().has_value();
}

void AdHost::deliverEvents() {
    // On the tick clock, outcomes due by now must be queued before they are delivered, or which
    // frame an outcome lands in would depend on the worker thread's timing.
    if (clock_ == adsdk::NetworkClock::Ticks && !network_.settle(kSettleTimeout) &&
        !settleWarned_) {
        settleWarned_ = true;
        world_.log(
            "warning: ads: the test ad network's worker is late; events may come a frame late");
    }
    network_.pumpEvents();
}

void AdHost::frameStarted(World&) {
    deliverEvents();
}

void AdHost::phaseEnded(World& world, FramePhase phase) {
    // At the end of each frame, so at the next frame's start the tick clock has moved by exactly
    // the frames that passed (plus any time spent suspended behind a full-screen ad).
    if (phase == FramePhase::EndOfFrame) network_.tick(world.clock().unscaledFrameTime());
}

void AdHost::render(World& world) {
    if (bannerPainter_) bannerPainter_(world, *this);
}

void AdHost::suspendedFrame(double unscaledSeconds) {
    network_.tick(unscaledSeconds);
    deliverEvents();
}

void AdHost::setScreenSize(glm::ivec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) screen_ = pixels;
}

void AdHost::closeAd() {
    mousePressedOnClose_ = false;
    fingerOnClose_.reset();
    network_.closeFullscreenAd();
}

bool AdHost::handleEvent(const render::InputEvent& event) {
    if (const auto* resize = std::get_if<render::ResizeEvent>(&event)) {
        setScreenSize({resize->width, resize->height});
        return false;
    }
    if (std::holds_alternative<render::QuitEvent>(event)) return false;
    if (!fullscreenOpen()) {
        mousePressedOnClose_ = false;
        fingerOnClose_.reset();
        return false;
    }

    // A click or a tap closes the ad when it both starts and ends on the close button, so a press
    // that slides off it does not, and the release never reaches the game.
    const adsdk::ScreenBox close = adsdk::closeButtonBox(screen_);
    return std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, render::KeyEvent>) {
                if (e.down && !e.repeat && e.key == "escape") closeAd();
            } else if constexpr (std::is_same_v<E, render::MouseButtonEvent>) {
                if (e.button != 1) return true;
                if (e.down) {
                    mousePressedOnClose_ = close.contains(e.position);
                } else {
                    if (mousePressedOnClose_ && close.contains(e.position)) closeAd();
                    mousePressedOnClose_ = false;
                }
            } else if constexpr (std::is_same_v<E, render::FingerEvent>) {
                if (e.phase == render::FingerPhase::Down && !fingerOnClose_ &&
                    close.contains(e.position)) {
                    fingerOnClose_ = e.fingerId;
                } else if (e.phase == render::FingerPhase::Up && fingerOnClose_ == e.fingerId) {
                    if (close.contains(e.position)) {
                        closeAd();
                    } else {
                        fingerOnClose_.reset();
                    }
                }
            }
            return true;
        },
        event);
}

adsdk::ScreenBox AdHost::bannerSpace(glm::ivec2 screenPixels) const {
    const auto banner = network_.bannerState();
    if (!banner) return {};
    return adsdk::bannerBox(banner->anchor, screenPixels, safeArea_);
}

AdHost& installAds(World& world, const adsdk::TestNetworkSettings& settings,
                   const AdHostOptions& options) {
    if (AdHost* existing = world.system<AdHost>()) {
        world.log("warning: ads: installAds called twice; keeping the first ad host");
        return *existing;
    }
    return world.addSystem(std::make_unique<AdHost>(world, settings, options));
}

adsdk::AdSdk* adSdk(World& world) {
    AdHost* host = world.system<AdHost>();
    return host ? &host->network() : nullptr;
}

}  // namespace cr
