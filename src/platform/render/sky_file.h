#pragma once
// Sky files: content/skies/NAME.json, one SkyStyle (see sky.h) by its field names:
//
//   {
//     "zenithColour": [0.25, 0.47, 0.85], "horizonColour": [0.72, 0.82, 0.93],
//     "groundColour": [0.45, 0.55, 0.38], "sunDirection": [0.35, 0.6, 0.7],
//     "sunColour": [1.0, 0.96, 0.86], "sunSize": 0.035, "cloudAmount": 0.3,
//     "cloudColour": [1, 1, 1], "haze": 0.3, "mountainHeight": 0.0,
//     "mountainColour": [0.35, 0.40, 0.50]
//   }
//
// A key left out keeps the SkyStyle default; an unknown key is an error.
#include <string>
#include <string_view>

#include "platform/render/sky.h"

namespace cr::render {

// False with a reason for a broken file.
bool parseSkyFile(std::string_view text, SkyStyle& out, std::string& error);

}  // namespace cr::render
