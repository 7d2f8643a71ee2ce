/*
 * Turns a one-line settings text into TestNetworkSettings or a message saying what is wrong with
 * it. The text is trimmed, the lone word "off" is handled first, and the rest is cut at commas
 * into key=value items that are checked one at a time. The first bad item ends the parse, so a
 * caller gets either complete settings or an error, not a half-applied mix.
 */
#include "platform/adsdk/test_network_settings.h"

#include <charconv>
#include <cmath>

namespace cr::adsdk {
namespace {

constexpr std::string_view kExpected = "expected 'off' or 'fill=F,latency=S'";

// Strips spaces and tabs only. For " a b " first is 1 and last is 3, so substr(1, 3) keeps "a b"
// with its inner space.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A whole finite number, nothing before or after it.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end check refuses "0.5x", where parsing stops before the x. The finite check is needed
    // because from_chars accepts "inf" and "nan".
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

TestNetworkSettingsParse fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

}  // namespace

TestNetworkSettingsParse parseTestNetworkSettings(std::string_view text) {
    const std::string_view whole = trim(text);
    if (whole.empty()) return fail("ad network settings are empty; " + std::string(kExpected));
    if (whole == "off") {
        TestNetworkSettings off;
        off.networkOff = true;
        return {off, {}};
    }

    TestNetworkSettings settings;
    bool haveFill = false;
    bool haveLatency = false;
    std::string_view rest = whole;
    while (true) {
        const auto comma = rest.find(',');
        // Without a comma, substr(0, npos) takes all that is left, so the last item needs no
        // special case.
        const std::string_view item = trim(rest.substr(0, comma));
        if (item.empty())
            return fail("empty item in ad network settings; " + std::string(kExpected));
        if (item == "off") return fail("'off' cannot be combined with other settings");
        // Splits at the first '=', so "fill=1=2" has the value "1=2", which parseNumber refuses.
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            return fail("'" + std::string(item) + "' has no value; " + std::string(kExpected));
        }
        const std::string_view key = trim(item.substr(0, equals));
        const std::string_view valueText = trim(item.substr(equals + 1));
        const std::optional<double> value = parseNumber(valueText);

        if (key == "fill") {
            if (haveFill) return fail("fill is given twice");
            if (!value || *value < 0.0 || *value > 1.0) {
                return fail("fill must be a number from 0 to 1, got '" + std::string(valueText) +
                            "'");
            }
            settings.fillRate = *value;
            haveFill = true;
        } else if (key == "latency") {
            if (haveLatency) return fail("latency is given twice");
            if (!value || *value < 0.0) {
                return fail("latency must be a number of seconds >= 0, got '" +
                            std::string(valueText) + "'");
            }
            settings.latencySeconds = *value;
            haveLatency = true;
        } else {
            return fail("unknown ad network setting '" + std::string(key) + "'; " +
                        std::string(kExpected));
        }

        if (comma == std::string_view::npos) break;
        // After a trailing comma this leaves an empty rest, and the next round reports an empty
        // item.
        rest = rest.substr(comma + 1);
    }
    return {settings, {}};
}

}  // namespace cr::adsdk
