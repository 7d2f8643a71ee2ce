#pragma once
// The ad settings asset: the ad unit identifiers, stored with the content as a JSON file
// (content/settings/NAME.json) holding these six strings.
#include <string>

namespace game {

struct MonetizationSettings {
    std::string InterstitialKey;
    std::string RewardVideoKey;
    std::string BannerKey;
    std::string InterstitialKeyiOs;  // iOS counterparts: kept with the asset, not read
    std::string RewardVideoKeyiOs;
    std::string BannerKeyiOs;

    // Reads the settings asset `name` from the content folder. False with a reason when it is
    // missing or malformed (every field must be a string).
    static bool load(const std::string& name, MonetizationSettings& out, std::string& error);
    static bool parse(const std::string& text, MonetizationSettings& out, std::string& error);
};

}  // namespace game
