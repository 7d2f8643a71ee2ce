#include "platform/render/sky_region.h"

#include <algorithm>
#include <array>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace cr::render {

std::vector<glm::vec2> skyRegion(const glm::mat4& inverseViewProjection, float lowestUp) {
    // The direction through a point of the far plane, unnormalised, is affine in the point's
    // screen position (the projection's w there is the same everywhere), and so is its rise.
    // Its length is at most its longest at a corner, so "rise >= lowestUp x that length" is a
    // straight edge across the screen that keeps every ray rising more than lowestUp.
    const std::array<glm::vec2, 4> corners = {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1),
                                              glm::vec2(-1, 1)};
    auto direction = [&](glm::vec2 p) {
        const glm::vec4 r = inverseViewProjection * glm::vec4(p, 1.0f, 1.0f);
        return glm::vec3(r) / r.w;
    };
    float longest = 0.0f;
    for (glm::vec2 c : corners)
        longest = std::max(longest, glm::length(direction(c)));
    const float up = std::min(lowestUp, 0.0f);  // the bound holds for the rays below the horizon
    auto side = [&](glm::vec2 p) { return direction(p).y - up * longest; };

    // The screen's outline clipped to that edge's side, one corner at a time.
    std::vector<glm::vec2> region;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
        const float sa = side(a), sb = side(b);
        if (sa >= 0.0f) region.push_back(a);
        if ((sa >= 0.0f) != (sb >= 0.0f)) region.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    if (region.size() < 3) region.clear();
    return region;
}

}  // namespace cr::render
