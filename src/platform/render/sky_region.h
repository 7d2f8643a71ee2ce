#pragma once
// The part of the screen where the sky can show. Far enough below the horizon the sky is one
// flat colour (its ground colour), so the sky pass draws only the screen above a line a little
// below the horizon and the frame is cleared to that colour underneath: the same picture, with
// the large part of the screen that the ground covers left out of the sky's rasterising and
// depth testing. Internal to the renderer.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace cr::render {

// Corners (normalised device coordinates, in order round the outline; none when the sky cannot
// show) of the part of the screen whose view rays rise higher than `lowestUp`, the sine of the
// elevation below which the sky is flat (at most 0). Conservative: every pixel left out looks lower
// than that; a few pixels in are lower too. `inverseViewProjection` is that of the camera's
// rotation and projection, taking the far plane to directions.
std::vector<glm::vec2> skyRegion(const glm::mat4& inverseViewProjection, float lowestUp);

}  // namespace cr::render
