#include "platform/render/frame_setup.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace cr::render {

void matchLightingToSky(FrameSetup& setup) {
    const SkyStyle& sky = setup.sky;
    glm::vec3 toSun = sky.sunDirection;
    if (glm::length(toSun) < 1e-6f) toSun = {0, 1, 0};
    toSun = glm::normalize(toSun);
    setup.light.direction = -toSun;
    // A low sun is weaker; clouds take some of the direct light and give it back as ambient.
    const float elevation = glm::clamp(toSun.y * 3.0f, 0.15f, 1.0f);
    const float direct = elevation * (1.0f - 0.45f * sky.cloudAmount);
    setup.light.colour = sky.sunColour * direct;
    const float ambient = 0.45f + 0.2f * sky.cloudAmount;
    setup.ambient.skyColour = glm::mix(sky.zenithColour, sky.horizonColour, 0.5f) * ambient;
    setup.ambient.groundColour = sky.groundColour * ambient;
    setup.fog.colour = sky.horizonColour;
}

}  // namespace cr::render
