/*
 * Maps a preset name to a SkyStyle by starting from the default style and overriding some of its
 * fields.
 */
#include "platform/render/sky.h"

namespace cr::render {

std::optional<SkyStyle> skyPreset(std::string_view name) {
    // Fields a preset does not set keep their defaults, so changing a default in SkyStyle also
    // changes presets: day_clear takes all its colours from there.
    SkyStyle s;
    if (name == "day_clear") {
        s.cloudAmount = 0.12f;
        s.haze = 0.2f;
        return s;
    }
    if (name == "day_cloudy") {
        s.zenithColour = {0.42f, 0.53f, 0.70f};
        s.horizonColour = {0.78f, 0.81f, 0.85f};
        s.sunDirection = {-0.3f, 0.7f, 0.5f};
        s.sunColour = {0.90f, 0.90f, 0.88f};
        s.cloudAmount = 0.7f;
        s.cloudColour = {0.93f, 0.94f, 0.96f};
        s.haze = 0.55f;
        return s;
    }
    if (name == "day_evening") {
        s.zenithColour = {0.20f, 0.27f, 0.55f};
        s.horizonColour = {0.98f, 0.66f, 0.42f};
        s.groundColour = {0.36f, 0.33f, 0.26f};
        // A low sun: the vector's length is about 1.007, so the sine of its elevation is about
        // 0.119, close to 7 degrees.
        s.sunDirection = {-0.8f, 0.12f, 0.6f};
        s.sunColour = {1.0f, 0.72f, 0.45f};
        s.sunSize = 0.045f;
        s.cloudAmount = 0.35f;
        s.cloudColour = {1.0f, 0.80f, 0.68f};
        s.haze = 0.6f;
        return s;
    }
    if (name == "mountain") {
        s.zenithColour = {0.12f, 0.36f, 0.80f};
        s.horizonColour = {0.66f, 0.80f, 0.95f};
        s.groundColour = {0.38f, 0.46f, 0.34f};
        s.sunDirection = {0.4f, 0.75f, 0.45f};
        s.cloudAmount = 0.25f;
        s.haze = 0.15f;
        s.mountainHeight = 0.12f;
        s.mountainColour = {0.38f, 0.44f, 0.56f};
        return s;
    }
    return std::nullopt;
}

std::vector<std::string_view> skyPresetNames() {
    // Kept by hand, so a preset added above must be added here too. The views refer to string
    // literals, which outlive any caller.
    return {"day_clear", "day_cloudy", "day_evening", "mountain"};
}

}  // namespace cr::render
