#pragma once
// The look of the procedural sky: a gradient from horizon to zenith, a sun disc with glow,
// drifting noise clouds, horizon haze and an optional ring of distant mountains.
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace cr::render {

struct SkyStyle {
    glm::vec3 zenithColour{0.25f, 0.47f, 0.85f};
    glm::vec3 horizonColour{0.72f, 0.82f, 0.93f};
    glm::vec3 groundColour{0.45f, 0.55f, 0.38f};  // below the horizon: a far-off field
    glm::vec3 sunDirection{0.35f, 0.6f, 0.7f};    // towards the sun; normalised when drawn
    glm::vec3 sunColour{1.0f, 0.96f, 0.86f};
    float sunSize = 0.035f;    // angular radius of the disc, radians
    float cloudAmount = 0.3f;  // 0 clear .. 1 overcast
    glm::vec3 cloudColour{1.0f, 1.0f, 1.0f};
    float haze = 0.3f;            // 0 crisp .. 1 milky horizon
    float mountainHeight = 0.0f;  // peak height as the sine of the elevation; 0 = no mountains
    glm::vec3 mountainColour{0.35f, 0.40f, 0.50f};
};

// The named presets: "day_clear", "day_cloudy", "day_evening" and "mountain". Unknown names give
// nothing.
std::optional<SkyStyle> skyPreset(std::string_view name);
std::vector<std::string_view> skyPresetNames();

}  // namespace cr::render
