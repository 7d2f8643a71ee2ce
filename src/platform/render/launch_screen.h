#pragma once
// The launch screen: the first frame a started game presents, right after its display opens and
// before the renderer, the scene and the first game frame are built, so the player sees the game
// at once. It shows the title plate centred on a plain colour, both named by the content's
// settings/launch_screen.json:
//
//     {"colour": [0.72, 0.8, 0.88], "image": "sprites/menu_dawn.png", "plateUnits": [760, 150],
//      "texts": [{"text": "Clearround", "centre": [0, -16], "pixelSize": 72,
//                 "colour": [1, 1, 1]}]}
//
// The texts are the plate's captions as the main menu sets them over it, in the menu's units of
// the plate (`plateUnits` across): the centre of each line from the plate's centre, y down.
// It is drawn without a program of ours: the plate is scaled and laid over the colour on the CPU
// (it is small), then cleared and copied onto the screen. It is not a game frame: it is
// presented before the frame count starts and no capture reads it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/font.h"
#include "platform/render/image.h"

namespace cr::render {

inline constexpr const char* kLaunchScreenFile = "settings/launch_screen.json";

struct LaunchText {
    std::string text;
    glm::vec2 centre{0.0f, 0.0f};
    float pixelSize = 0.0f;
    glm::vec3 colour{1.0f, 1.0f, 1.0f};
};

struct LaunchScreen {
    glm::vec3 colour{0.0f, 0.0f, 0.0f};
    std::optional<RgbaImage> plate;  // nothing: the plain colour
    glm::vec2 plateUnits{0.0f, 0.0f};
    std::vector<LaunchText> texts;  // drawn only with plateUnits and a font
};

// Reads the launch screen of the content folder. What cannot be read (a missing or damaged
// file, an image that does not decode) is left out with one line to `log` each: no plate gives
// the plain colour, no colour black.
LaunchScreen loadLaunchScreen(const std::filesystem::path& content,
                              const std::function<void(const std::string&)>& log);

// The plate's place on a screen of `screen` pixels, (x, y) its bottom-left corner: centred, at
// most 60% of the screen's width and 30% of its height, its shape kept. Empty for an empty plate
// or screen.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PixelRect launchPlateRect(glm::ivec2 plateSize, glm::ivec2 screen);

// The plate resampled (bilinear) to `size` and laid over `colour`: opaque RGBA, rows top-down.
RgbaImage flattenPlate(const RgbaImage& plate, glm::vec3 colour, glm::ivec2 size);

// The launch screen made ready for a screen of `screen` pixels: all of its work but GL's, so it
// may be done on another thread while the display opens.
struct LaunchFrame {
    glm::vec3 colour{0.0f, 0.0f, 0.0f};
    glm::ivec2 screen{0, 0};
    PixelRect rect;
    RgbaImage plate;  // flattened to rect's size; empty: the plain colour
    // The same pixels with red and blue swapped (BGRA), the order a software driver's screens
    // keep, so that the copy onto the screen moves them unchanged.
    std::vector<std::uint8_t> plateBgra;
};
// With `font`, the texts are drawn onto the plate (on the CPU, from the font's atlas).
LaunchFrame prepareLaunchFrame(const LaunchScreen& launch, glm::ivec2 screen,
                               const Font* font = nullptr);

// Lays `text` over `image` (opaque RGBA, rows top-down) with `font`: its centre at `centre`
// pixels, `pixelSize` tall, coverage read from the atlas level nearest that size.
void drawTextOnImage(RgbaImage& image, const Font& font, std::string_view text, glm::vec2 centre,
                     float pixelSize, glm::vec3 colour);

// Draws the launch frame into the current context's back buffer; the caller presents it. Leaves
// the GL state as a fresh context has it.
void drawLaunchFrame(const LaunchFrame& frame);

}  // namespace cr::render
