#pragma once
// Everything the renderer needs to know about one frame before objects are submitted.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/camera.h"
#include "platform/render/sky.h"

namespace cr::render {

struct DirectionalLight {
    glm::vec3 direction{-0.35f, -0.6f, -0.7f};  // the way the light travels
    glm::vec3 colour{1.0f, 0.96f, 0.86f};
};

// Hemisphere ambient: surfaces facing up get `skyColour`, facing down `groundColour`.
struct AmbientLight {
    glm::vec3 skyColour{0.42f, 0.47f, 0.55f};
    glm::vec3 groundColour{0.25f, 0.24f, 0.20f};
};

// Linear distance fog from `start` to `end` metres, reaching `maxAmount` at `end`.
struct FogSettings {
    bool enabled = true;
    glm::vec3 colour{0.72f, 0.82f, 0.93f};
    float start = 80.0f;
    float end = 450.0f;
    float maxAmount = 0.85f;
};

// A shadow map covers a square of 2*radius around `focus` (put it where the action is, e.g.
// between the camera and the horse). Outside it nothing casts a shadow.
struct ShadowSettings {
    bool enabled = true;
    glm::vec3 focus{0.0f};
    float radius = 40.0f;
    float strength = 0.65f;  // share of the direct light a shadow removes
};

struct FrameSetup {
    Camera camera{};
    glm::vec4 clearColour{0.0f, 0.0f, 0.0f, 1.0f};
    bool drawSky = true;
    SkyStyle sky{};
    DirectionalLight light{};
    AmbientLight ambient{};
    FogSettings fog{};
    ShadowSettings shadows{};
    float timeSeconds = 0.0f;  // drives the cloud drift
};

// Sets the light, ambient and fog colours to match the sky: sunlight from the sun, ambient from
// the zenith and ground colours, fog in the horizon colour.
void matchLightingToSky(FrameSetup& setup);

}  // namespace cr::render
