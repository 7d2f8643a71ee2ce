#pragma once
// A perspective camera. It looks along its own +z with +y up, like every object in the game.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace cr::render {

struct Camera {
    glm::mat4 world{1.0f};      // placement of the camera in the world
    float fovYDegrees = 60.0f;  // vertical field of view
    float nearClip = 0.1f;
    float farClip = 1000.0f;
};

// World-to-eye transform in GL's eye space (looking down -z): the inverse of the camera's world
// matrix followed by a flip of z.
glm::mat4 viewMatrix(const Camera& camera);
// GL perspective projection for a viewport of the given aspect ratio (width / height).
glm::mat4 projectionMatrix(const Camera& camera, float aspect);
// A camera world matrix at `eye` looking at `target`, with world +y kept up where possible.
glm::mat4 lookAtWorld(glm::vec3 eye, glm::vec3 target);

}  // namespace cr::render
