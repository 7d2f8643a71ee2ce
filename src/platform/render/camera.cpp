/*
 * Builds the view and projection matrices of a camera that looks along its own +z, and a world
 * matrix that aims one at a point.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace cr::render {

glm::mat4 viewMatrix(const Camera& camera) {
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera.world);
}

glm::mat4 projectionMatrix(const Camera& camera, float aspect) {
    const float fov = std::clamp(camera.fovYDegrees, 1.0f, 179.0f);
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    // Far stays beyond near, or the projection would divide by zero: near 0.1 with far 0.05 gives
    // 0.1001.
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearClip, farClip);
}

glm::mat4 lookAtWorld(glm::vec3 eye, glm::vec3 target) {
    glm::vec3 forward = target - eye;
    if (glm::length(forward) < 1e-6f) forward = {0, 0, 1};
    forward = glm::normalize(forward);
    glm::vec3 up(0, 1, 0);
    // Close to vertical, up x forward shrinks towards zero and cannot be normalised, so +z stands
    // in for up.
    if (std::abs(glm::dot(forward, up)) > 0.999f) up = {0, 0, 1};
    // Left-handed basis: right = up x forward keeps x to the right of the view.
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 trueUp = glm::cross(forward, right);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(right, 0);
    m[1] = glm::vec4(trueUp, 0);
    m[2] = glm::vec4(forward, 0);
    m[3] = glm::vec4(eye, 1);
    return m;
}

}  // namespace cr::render
