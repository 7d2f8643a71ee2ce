// The test ad network's settings read from a JSON file (content/settings/ads_network.json).
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "platform/adsdk/test_network_settings.h"
#include "platform/core/json_syntax.h"
#include "platform/storage/durable_file.h"

namespace cr::adsdk {

namespace {

// A settings file is a handful of bytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 64u * 1024u;

// A finite JSON number (integers count), or nothing.
bool readNumber(const nlohmann::json& value, double& out) {
    // Strings, booleans and null are refused here, not converted. On a false return out may
    // already have been written, so callers must not use it.
    if (!value.is_number()) return false;
    out = value.get<double>();
    return std::isfinite(out);
}

}  // namespace

// Returns false with a message in error on the first problem found. The caller's settings change
// only when the whole file is accepted.
bool loadTestNetworkSettingsFile(const std::filesystem::path& path, TestNetworkSettings& settings,
                                 std::string& error) {
    std::string text;
    if (!storage::readRegularFile(path, kMaxFileBytes, text, error)) return false;
    const std::string where = path.string() + ": ";
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error = where + "not valid JSON: " + jsonSyntaxError(text);
        return false;
    }
    if (!doc.is_object()) {
        error = where + "expected a JSON object with \"off\", \"fill\" and \"latency\"";
        return false;
    }

    // Works on a copy that starts from the caller's values: keys left out keep what they had, and
    // {} succeeds without changing a thing. With {"fill": 0.5, "latency": -1} the fill is read,
    // the latency is refused, and the caller's fill stays as it was.
    TestNetworkSettings read = settings;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        double number = 0.0;
        if (key == "off") {
            if (!value.is_boolean()) {
                error = where + "\"off\" must be true or false";
                return false;
            }
            read.networkOff = value.get<bool>();
        } else if (key == "fill") {
            // readNumber runs first, so the range test only sees a finite value. Both 0 and 1 are
            // accepted.
            if (!readNumber(value, number) || number < 0.0 || number > 1.0) {
                error = where + "\"fill\" must be a number from 0 to 1";
                return false;
            }
            read.fillRate = number;
        } else if (key == "latency") {
            if (!readNumber(value, number) || number < 0.0) {
                error = where + "\"latency\" must be a number of seconds >= 0";
                return false;
            }
            read.latencySeconds = number;
        } else {
            // Keys are matched exactly, so a misspelling such as "Fill" is reported instead of
            // being silently ignored.
            error = where + "unknown key \"" + key + "\" (expected off, fill, latency)";
            return false;
        }
    }
    settings = read;
    return true;
}

}  // namespace cr::adsdk
