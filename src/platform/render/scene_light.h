#pragma once
// The scene's sunlight, ambient light and fog ("SceneLight"). Without one the light, ambient and
// fog follow the scene's sky (sun from the sky's sun, fog in its horizon colour).
//
// Scene fields:
//   direction     the way the light travels (towards the ground), normalised when used
//   color         the direct light's colour and strength
//   ambient       light from all around on surfaces facing up (those facing down get 60% of it)
//   fogColor      the colour far things fade into
//   fogStart      distance in metres where fog begins; fog is off when fogEnd <= fogStart
//   fogEnd        distance where it is thickest
//   groundHeight  the height blob shadows lie at
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace cr {

class SceneLight : public Component {
  public:
    glm::vec3 direction{-0.35f, -0.6f, -0.7f};
    glm::vec3 color{1.0f, 0.96f, 0.86f};
    glm::vec3 ambient{0.42f, 0.47f, 0.55f};
    glm::vec3 fogColor{0.72f, 0.82f, 0.93f};
    float fogStart = 80.0f;
    float fogEnd = 450.0f;
    float groundHeight = 0.0f;

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
