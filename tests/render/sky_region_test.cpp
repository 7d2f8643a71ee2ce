// The sky pass draws only the part of the screen that skyRegion gives: a pixel it leaves out
// must look lower than the sky's flat band (or it would show the clear colour where the sky has
// a gradient), and it should leave out most of the screen below that band.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include "platform/render/sky_region.h"

namespace cr::render {
namespace {

constexpr float kLowestUp = -0.16f;

// Inside a convex outline given in either turning direction (points on an edge count as in).
bool inside(const std::vector<glm::vec2>& outline, glm::vec2 p) {
    int sign = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::abs(cross) < 1e-5f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

struct Camera {
    const char* name;
    float pitchDegrees;  // negative: looking down
    float rollDegrees;
    float fovYDegrees;
    float aspect;
};

TEST(SkyRegion, LeavesOutOnlyPixelsBelowTheFlatBandAndMostOfThem) {
    const Camera cameras[] = {
        {"level, wide screen", 0, 0, 55, 16.0f / 9.0f},
        {"a rider's view, a little down", -12, 0, 55, 16.0f / 9.0f},
        {"rolled", -10, 30, 60, 16.0f / 9.0f},
        {"straight down", -90, 0, 50, 4.0f / 3.0f},
        {"up at the sky", 60, 0, 55, 16.0f / 9.0f},
        {"tall phone screen", -20, 0, 70, 9.0f / 19.5f},
    };
    for (const Camera& c : cameras) {
        SCOPED_TRACE(c.name);
        const glm::mat4 projection =
            glm::perspective(glm::radians(c.fovYDegrees), c.aspect, 0.1f, 2000.0f);
        glm::mat4 rotation(1.0f);
        rotation = glm::rotate(rotation, glm::radians(c.rollDegrees), glm::vec3(0, 0, 1));
        rotation = glm::rotate(rotation, glm::radians(-c.pitchDegrees), glm::vec3(1, 0, 0));
        const glm::mat4 inverse = glm::inverse(projection * rotation);
        const std::vector<glm::vec2> region = skyRegion(inverse, kLowestUp);
        ASSERT_TRUE(region.empty() || region.size() >= 3);
        int in = 0, needed = 0, samples = 0;
        for (int y = 0; y <= 40; ++y) {
            for (int x = 0; x <= 40; ++x) {
                const glm::vec2 p(-1.0f + x / 20.0f, -1.0f + y / 20.0f);
                const glm::vec4 r = inverse * glm::vec4(p, 1.0f, 1.0f);
                const float up = glm::normalize(glm::vec3(r) / r.w).y;
                const bool drawn = !region.empty() && inside(region, p);
                if (!drawn) {
                    EXPECT_LT(up, kLowestUp) << "left out at " << p.x << ", " << p.y;
                }
                in += drawn;
                needed += up >= kLowestUp;
                ++samples;
            }
        }
        // Some pixels lower than the band are drawn too, but not a large part of the screen.
        EXPECT_LE(in - needed, samples / 5);
        if (needed == 0) {
            EXPECT_TRUE(region.empty()) << "nothing of the sky in view";
        }
    }
}

}  // namespace
}  // namespace cr::render
