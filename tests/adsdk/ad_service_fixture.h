#pragma once
// A world with the ad host on the tick clock, the game's ad service on an object, and frames
// driven the way the app drives them (suspended behind a full-screen ad).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/quorvel_monetization.h"
#include "platform/adsdk/ad_host.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "state/static_variables.h"

namespace cr::test {

inline constexpr double kFrame = 1.0 / 16.0;  // exact in binary, as the latencies below

class AdServiceTest : public ::testing::Test {
  protected:
    AdServiceTest() {
        game::StaticVariables::restoreInitialValues();
        setContentFolder(CR_SOURCE_DIR "/content");
        world_.setLogToStderr(false);
        world_.trace().openInMemory();
    }
    ~AdServiceTest() override { game::StaticVariables::restoreInitialValues(); }

    // `settings` as on the command line, e.g. "fill=1,latency=0.25".
    AdHost& installHost(const std::string& settings, bool headless = true) {
        const auto parsed = adsdk::parseTestNetworkSettings(settings);
        EXPECT_TRUE(parsed.settings) << parsed.error;
        AdHostOptions options;
        options.headless = headless;
        options.clock = adsdk::NetworkClock::Ticks;
        host_ =
            &installAds(world_, parsed.settings.value_or(adsdk::TestNetworkSettings{}), options);
        return *host_;
    }

    // The service on a new object, with the shipped ad settings; `configure` may change fields
    // before its begin (which is in the next frame).
    game::QuorvelMonetization& addService(
        const std::function<void(game::QuorvelMonetization&)>& configure = {}) {
        auto& service = world_.create("AdService").add<game::QuorvelMonetization>();
        service.MonetizationAsset.name = "monetization";
        if (configure) configure(service);
        return service;
    }

    void appFrame() {
        if (host_ && host_->fullscreenOpen()) {
            host_->suspendedFrame(kFrame);
        } else {
            world_.runFrame(kFrame);
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            appFrame();
    }
    // Runs app frames until `done` holds (at most `limit`); false if it never did.
    bool framesUntil(const std::function<bool()>& done, int limit = 100) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            appFrame();
        }
        return done();
    }

    // `ad` trace events with this format and action ("" matches any format).
    int adEvents(const std::string& format, const std::string& action) {
        int n = 0;
        for (const auto& line : world_.trace().lines()) {
            if (line.value("event", "") == "ad" && line.value("action", "") == action &&
                (format.empty() || line.value("format", "") == format)) {
                ++n;
            }
        }
        return n;
    }
    // Every `ad` event after the first `skip` trace lines, as "format action".
    std::vector<std::string> adEventsSince(std::size_t skip) {
        std::vector<std::string> out;
        const auto& lines = world_.trace().lines();
        for (std::size_t i = skip; i < lines.size(); ++i) {
            if (lines[i].value("event", "") != "ad") continue;
            out.push_back(lines[i].value("format", "") + " " + lines[i].value("action", ""));
        }
        return out;
    }
    // Per frame: how many `ad` events with this format and action it held.
    std::map<int, int> adEventsPerFrame(const std::string& format, const std::string& action) {
        std::map<int, int> out;
        for (const auto& line : world_.trace().lines()) {
            if (line.value("event", "") == "ad" && line.value("format", "") == format &&
                line.value("action", "") == action) {
                ++out[line.value("frame", -1)];
            }
        }
        return out;
    }

    World world_;
    AdHost* host_ = nullptr;
};

}  // namespace cr::test
