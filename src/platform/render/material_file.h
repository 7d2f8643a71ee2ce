#pragma once
// Material files: content/materials/NAME.json, the look of a surface.
//
//   {
//     "baseColour": [0.85, 0.12, 0.10, 1.0],   3 or 4 numbers, 0..1 (default white)
//     "texture": "grass.png",                  optional: an image in content/materials/
//     "lit": true,                             false: shown as is, no light or shade
//     "transparent": false,                    blended by the colour's alpha
//     "doubleSided": false,                    thin things seen from both sides
//     "castsShadow": true,                     into the shadow map (off for the ground)
//     "palette": false                         the texture is a palette: each face reads one
//                                              texel, so it is read as is, unfiltered, unmipped
//   }
//
// Every key is optional; an unknown key is an error so a misspelt one cannot quietly do nothing.
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace cr::render {

struct MaterialSpec {
    glm::vec4 baseColour{1.0f};
    std::string texture;  // image file name under content/materials/; empty: plain colour
    bool lit = true;
    bool transparent = false;
    bool doubleSided = false;
    bool castsShadow = true;
    bool palette = false;
};

// False with a reason ("baseColour: expected a colour of 3 or 4 numbers") for a broken file.
bool parseMaterialFile(std::string_view text, MaterialSpec& out, std::string& error);

}  // namespace cr::render
