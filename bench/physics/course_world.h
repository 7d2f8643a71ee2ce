#pragma once
// A course-sized collision scene for the benchmarks: a ground box and 20 fences along a riding
// lane, each fence built from 19 boxes (standards, wings, rails beside the lane, fillers, a
// marker and pole stacks) with 15 trigger zones around it (approach, take-off, clear, landing,
// per-rail and run-out zones). 380 solid boxes besides the ground, and 300 zones. The lane runs
// along +z through a gap in every fence.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/collision_world.h"

namespace cr::physics::bench {

inline constexpr int kFences = 20;
inline constexpr float kFenceSpacing = 14.0f;
inline constexpr float kLaneStart = -140.0f;
inline constexpr float kLaneEnd = 136.0f;

// Hands every piece of the course to `ground(box)`, `solid(box)` and `zone(box)`, in order.
template <class Ground, class Solid, class Zone>
void layCourse(Ground&& ground, Solid&& solid, Zone&& zone) {
    const glm::quat level{1.0f, 0.0f, 0.0f, 0.0f};
    ground(BoxShape{{0.0f, -0.5f, 0.0f}, level, {160.0f, 0.5f, 160.0f}});
    for (int f = 0; f < kFences; ++f) {
        const float z = kLaneStart + 7.0f + kFenceSpacing * static_cast<float>(f);
        // Fences alternate a little left and right of the lane, and turn slightly.
        const float shift = (f % 2 == 0) ? 0.4f : -0.4f;
        const glm::quat turn = glm::angleAxis(glm::radians(shift * 10.0f), glm::vec3(0, 1, 0));
        const auto box = [&](float x, float y, float dz, glm::vec3 half) {
            solid(BoxShape{{x + shift, y, z + dz}, turn, half});
        };
        for (float side : {-1.0f, 1.0f}) {
            box(side * 2.2f, 0.8f, 0.0f, {0.08f, 0.8f, 0.08f});  // inner standard
            box(side * 5.8f, 0.8f, 0.0f, {0.08f, 0.8f, 0.08f});  // outer standard
            box(side * 6.6f, 0.7f, 0.0f, {0.7f, 0.7f, 0.05f});   // wing
            for (int rail = 0; rail < 3; ++rail) {               // rails beside the lane
                box(side * 4.0f, 0.4f + 0.4f * static_cast<float>(rail), 0.0f,
                    {1.7f, 0.04f, 0.04f});
            }
            box(side * 4.0f, 0.15f, -0.6f, {1.7f, 0.15f, 0.15f});  // ground line filler
            box(side * 9.0f, 0.3f, 2.0f, {0.5f, 0.3f, 0.5f});      // flower box
        }
        box(0.0f, 4.0f, 0.0f, {0.3f, 0.05f, 0.3f});  // marker high above the gap
        box(12.0f, 0.5f, 5.0f, {0.5f, 0.5f, 0.5f});  // spare pole stack
        box(-12.0f, 0.5f, 5.0f, {0.5f, 0.5f, 0.5f});
        const auto gate = [&](float x, float dz, glm::vec3 half) {
            zone(BoxShape{{x + shift, half.y, z + dz}, turn, half});
        };
        gate(0.0f, -4.0f, {2.0f, 1.5f, 2.0f});  // approach
        gate(0.0f, -1.2f, {2.0f, 1.5f, 0.6f});  // take-off
        gate(0.0f, 0.0f, {2.1f, 2.0f, 0.05f});  // clear line
        gate(0.0f, 1.5f, {2.0f, 1.5f, 0.8f});   // landing
        gate(0.0f, 4.0f, {2.0f, 1.5f, 1.5f});   // get-away
        for (float side : {-1.0f, 1.0f}) {
            for (int rail = 0; rail < 3; ++rail) {  // knock-down sensors around the rails
                zone(BoxShape{{side * 4.0f + shift, 0.4f + 0.4f * static_cast<float>(rail), z},
                              turn,
                              {1.8f, 0.1f, 0.1f}});
            }
            gate(side * 9.0f, -3.0f, {1.5f, 1.5f, 2.0f});  // run-out
            gate(side * 14.0f, 0.0f, {1.0f, 1.5f, 6.0f});  // out of bounds
        }
    }
}

inline void buildCourse(CollisionWorld& world) {
    std::uint64_t zoneValue = 1;
    layCourse([&](const BoxShape& b) { world.addBox(b); },
              [&](const BoxShape& b) { world.addBox(b); },
              [&](const BoxShape& b) { world.addTrigger(b, zoneValue++); });
}

}  // namespace cr::physics::bench
