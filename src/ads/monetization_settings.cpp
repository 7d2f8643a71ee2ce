/*
 * Turns a JSON settings file from the content folder into six ad unit strings. Loading by name
 * goes through the text parser, so both entry points apply the same checks and report failure as
 * false with a reason. The output is written only after every field has passed.
 */
#include "ads/monetization_settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/content_folder.h"

namespace game {

bool MonetizationSettings::parse(const std::string& text, MonetizationSettings& out,
                                 std::string& error) {
    // With exceptions off, malformed text yields a discarded value, which is not an object, so bad
    // syntax and a top level such as [1] share this error.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        error = "the ad settings are not a JSON object";
        return false;
    }
    const std::pair<const char*, std::string MonetizationSettings::*> fields[] = {
        {"InterstitialKey", &MonetizationSettings::InterstitialKey},
        {"RewardVideoKey", &MonetizationSettings::RewardVideoKey},
        {"BannerKey", &MonetizationSettings::BannerKey},
        {"InterstitialKeyiOs", &MonetizationSettings::InterstitialKeyiOs},
        {"RewardVideoKeyiOs", &MonetizationSettings::RewardVideoKeyiOs},
        {"BannerKeyiOs", &MonetizationSettings::BannerKeyiOs},
    };
    // Filled aside so that a failure at, say, the fourth field leaves out untouched.
    MonetizationSettings read;
    for (const auto& [name, member] : fields) {
        auto it = doc.find(name);
        if (it == doc.end() || !it->is_string()) {
            error = std::string("the ad settings need a string \"") + name + "\"";
            return false;
        }
        read.*member = it->get<std::string>();
    }
    out = std::move(read);
    return true;
}

bool MonetizationSettings::load(const std::string& name, MonetizationSettings& out,
                                std::string& error) {
    std::string text;
    if (!cr::readContentFile("settings/" + name + ".json", text, error, 1u << 16)) return false;
    if (!parse(text, out, error)) {
        error = "settings/" + name + ".json: " + error;
        return false;
    }
    return true;
}

}  // namespace game
