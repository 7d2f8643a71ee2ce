/*
 * Runs two tables of settings text through parseTestNetworkSettings, one of texts it must accept
 * and one of texts it must reject. A good text has to give settings and leave the error empty; a
 * bad one has to give no settings and an error that holds a set fragment. Rows do not depend on
 * each other, so a new spelling or rule needs only a new row.
 */
#include "platform/adsdk/test_network_settings.h"

#include <gtest/gtest.h>

namespace cr::adsdk {
namespace {

struct GoodCase {
    const char* text;
    bool off;
    double fill;
    double latency;
};

TEST(TestNetworkSettingsParse, AcceptsOffAndKeyValueLists) {
    // Rows that leave a key out expect the value of a default-built struct, so changing a default
    // needs no edit here.
    const TestNetworkSettings defaults;
    const GoodCase cases[] = {
        {"off", true, defaults.fillRate, defaults.latencySeconds},
        {"  off ", true, defaults.fillRate, defaults.latencySeconds},
        {"fill=1,latency=0.2", false, 1.0, 0.2},
        {"fill=0,latency=0", false, 0.0, 0.0},
        {"latency=3.5,fill=0.25", false, 0.25, 3.5},
        {" fill = 0.5 , latency = 2 ", false, 0.5, 2.0},
        {"fill=0.75", false, 0.75, defaults.latencySeconds},
        {"latency=10", false, defaults.fillRate, 10.0},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TestNetworkSettingsParse parsed = parseTestNetworkSettings(c.text);
        // Reading through an empty optional is undefined, so a failure here ends the whole test,
        // later rows included.
        ASSERT_TRUE(parsed.settings.has_value()) << parsed.error;
        EXPECT_TRUE(parsed.error.empty());
        EXPECT_EQ(parsed.settings->networkOff, c.off);
        EXPECT_DOUBLE_EQ(parsed.settings->fillRate, c.fill);
        EXPECT_DOUBLE_EQ(parsed.settings->latencySeconds, c.latency);
    }
}

struct BadCase {
    const char* text;
    const char* errorMentions;  // the error must point at what is wrong
};

TEST(TestNetworkSettingsParse, RejectsBadTextWithAClearError) {
    // Words are matched by case: OFF fails although off is accepted. A repeated key fails even
    // when both values agree, as in latency=1,latency=1.
    const BadCase cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"on", "'on' has no value"},
        {"OFF", "'OFF'"},
        {"fill", "'fill' has no value"},
        {"fill=", "fill must be a number from 0 to 1"},
        {"fill=abc", "'abc'"},
        {"fill=0.5x", "'0.5x'"},
        {"fill=1.5", "fill must be a number from 0 to 1, got '1.5'"},
        {"fill=-0.1", "got '-0.1'"},
        {"fill=nan", "got 'nan'"},
        {"latency=-1", "latency must be a number of seconds >= 0, got '-1'"},
        {"latency=inf", "got 'inf'"},
        {"fill=1,fill=0.5", "fill is given twice"},
        {"latency=1,latency=1", "latency is given twice"},
        {"speed=3", "unknown ad network setting 'speed'"},
        {"off,fill=1", "'off' cannot be combined"},
        {"fill=1,off", "'off' cannot be combined"},
        {"fill=1,,latency=2", "empty item"},
        {"fill=1,", "empty item"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TestNetworkSettingsParse parsed = parseTestNetworkSettings(c.text);
        EXPECT_FALSE(parsed.settings.has_value());
        EXPECT_NE(parsed.error.find(c.errorMentions), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace cr::adsdk
