// The ad settings the game ships with: the service's ad unit ids and the network's defaults.
#include <gtest/gtest.h>

#include <string>

#include "ads/monetization_settings.h"
#include "platform/adsdk/test_network_settings.h"
#include "platform/core/content_folder.h"

namespace cr::test {
namespace {

TEST(AdContentTest, MonetizationSettingsHoldSixTestAdUnitIds) {
    // Points at the source tree, so the test reads the shipped file whatever the working directory
    // is.
    setContentFolder(CR_SOURCE_DIR "/content");
    game::MonetizationSettings settings;
    std::string error;
    // ASSERT ends the test here, since checking the ids of a failed load would only add misleading
    // failures.
    ASSERT_TRUE(game::MonetizationSettings::load("monetization", settings, error)) << error;
    for (const std::string* id :
         {&settings.InterstitialKey, &settings.RewardVideoKey, &settings.BannerKey,
          &settings.InterstitialKeyiOs, &settings.RewardVideoKeyiOs, &settings.BannerKeyiOs}) {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the id begins with the prefix.
        EXPECT_EQ(id->rfind("test-", 0), 0u) << *id << " is not marked as a test id";
    }
    EXPECT_NE(settings.InterstitialKey, settings.RewardVideoKey);
    EXPECT_NE(settings.InterstitialKey, settings.BannerKey);
}

TEST(AdContentTest, NetworkDefaultsLoadAndServeEveryRequest) {
    adsdk::TestNetworkSettings settings;
    settings.fillRate = -1.0;  // shows whether the file set it
    std::string error;
    ASSERT_TRUE(adsdk::loadTestNetworkSettingsFile(
        CR_SOURCE_DIR "/content/settings/ads_network.json", settings, error))
        << error;
    EXPECT_FALSE(settings.networkOff);
    // Starting from -1, a file that leaves the rate out would fail here instead of passing on a
    // built-in default.
    EXPECT_DOUBLE_EQ(settings.fillRate, 1.0);
    EXPECT_GT(settings.latencySeconds, 0.0);
    EXPECT_LE(settings.latencySeconds, 1.0);
}

}  // namespace
}  // namespace cr::test
