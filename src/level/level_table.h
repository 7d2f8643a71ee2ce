#pragma once
// One row per level: the hurdle target (also the fault limit), the time allowance, the jump
// strength, the sky rule and the environment with its background clip.
#include <array>
#include <optional>

namespace game {

struct LevelRow {
    int hurdleTarget;
    float timeTarget;                 // seconds
    std::optional<float> jumpHeight;  // level 1 keeps the scene's value
    bool mountainSky;
    int environment;  // also the background clip index
};

inline constexpr std::array<LevelRow, 10> kLevelTable = {{
    {10, 85.0f, std::nullopt, false, 0},
    {15, 85.0f, 8.0f, false, 0},
    {20, 145.0f, 6.5f, false, 0},
    {25, 110.0f, 9.0f, false, 0},
    {25, 100.0f, 6.5f, true, 1},
    {30, 100.0f, 4.5f, true, 1},
    {40, 110.0f, 5.5f, true, 1},
    {55, 145.0f, 6.0f, true, 1},
    {50, 130.0f, 9.0f, false, 0},
    {75, 220.0f, 6.5f, false, 0},
}};

}  // namespace game
