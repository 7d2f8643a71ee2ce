#pragma once
// Behaviour of the test ad network, read from a short text such as `off` or
// `fill=0.8,latency=0.5` (a command-line flag or an environment variable).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cr::adsdk {

struct TestNetworkSettings {
    bool networkOff = false;      // every load fails, as with no connection
    double fillRate = 1.0;        // chance in 0..1 that a load gets an ad
    double latencySeconds = 0.2;  // time from load() to its outcome
};

struct TestNetworkSettingsParse {
    std::optional<TestNetworkSettings> settings;  // empty when the text is bad
    std::string error;                            // why, when it is bad
};

// Accepts `off`, or a comma-separated list of `fill=F` (0 <= F <= 1) and `latency=S` (S >= 0
// seconds), each at most once and in any order; a missing key keeps its default. Spaces around
// items, keys and values are allowed.
TestNetworkSettingsParse parseTestNetworkSettings(std::string_view text);

// The same settings kept as a JSON file (the content's defaults, used when the command line gives
// none): an object with any of "off" (boolean), "fill" (0 to 1) and "latency" (seconds >= 0); a
// missing key keeps the value `settings` already holds. `settings` is changed only on success; on
// failure `error` says why (unreadable, too large, bad JSON, an unknown key or a value out of
// range).
bool loadTestNetworkSettingsFile(const std::filesystem::path& path, TestNetworkSettings& settings,
                                 std::string& error);
// The settings asset holding that file: content/settings/ads_network.json.
inline constexpr const char* kAdNetworkSettingsName = "ads_network";

}  // namespace cr::adsdk
