#pragma once
// A TrueType font baked into a glyph atlas, with measuring and line layout in screen pixels.
//
// The atlas holds one coverage byte per texel and is baked once at `bakePixelSize`; text at other
// sizes scales the same glyphs (the renderer samples them with mipmaps). Code points the atlas
// lacks are laid out as a box so missing characters stay visible. This class does no GL work, so
// text can be measured with no renderer at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/mip_chain.h"

namespace cr::render {

// Debian's fonts-dejavu-core puts the font here.
inline constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The pixel size fonts are baked at unless asked otherwise.
inline constexpr float kFontBakePixelSize = 48.0f;

enum class TextAlign { Left, Centre, Right };

// One glyph to draw: a screen rectangle and where it sits in the atlas (0..1).
struct GlyphQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    bool missing = false;  // not in the atlas: draw a box outline over min..max
};

// The glyphs a font is baked with: every character a menu needs, or only those of a few fixed
// lines (`of`), which bakes in a fraction of the time. Either way each glyph is rendered, placed
// in its own padding and read back the same.
struct GlyphSet {
    std::string_view of;  // UTF-8; empty: every character the menus need
};

class Font {
  public:
    // Bakes the atlas from TTF bytes. Bytes that are not a usable font give nothing and a reason.
    static std::optional<Font> fromTtf(std::vector<std::uint8_t> ttf, std::string* error,
                                       float bakePixelSize = kFontBakePixelSize,
                                       GlyphSet glyphs = {});
    static std::optional<Font> load(const std::string& path, std::string* error,
                                    float bakePixelSize = kFontBakePixelSize, GlyphSet glyphs = {});
    // Loads `path`, or when that fails the system's DejaVu Sans (kFallbackFontPath), so text
    // stays readable with a damaged font file. `problem` gets why `path` was not used (left
    // untouched when it was). Nothing only when neither font loads.
    static std::optional<Font> loadWithFallback(const std::string& path, std::string* problem,
                                                float bakePixelSize = kFontBakePixelSize,
                                                GlyphSet glyphs = {});

    // Width of the widest line and height of all lines. One line is `pixelSize` high; each '\n'
    // adds lineHeight(pixelSize).
    glm::vec2 measure(std::string_view utf8, float pixelSize) const;
    float lineHeight(float pixelSize) const;
    // Distance from the top of a line to its baseline.
    float ascent(float pixelSize) const;

    // Glyph rectangles for `utf8`. `anchor.y` is the top of the first line; `anchor.x` is the
    // left edge, the centre or the right edge of each line depending on `align`.
    std::vector<GlyphQuad> layout(std::string_view utf8, glm::vec2 anchor, float pixelSize,
                                  TextAlign align = TextAlign::Left) const;

    bool hasGlyph(char32_t codePoint) const;
    float bakePixelSize() const;  // the size the atlas's glyphs were made at
    int atlasWidth() const;
    int atlasHeight() const;
    const std::vector<std::uint8_t>& atlasPixels() const;  // coverage, rows top-down
    // The atlas and its mip chain down to 1x1 (level 0 is atlasPixels), ready to upload.
    const std::vector<MipLevel>& atlasLevels() const;

    struct Data;  // defined in font.cpp

  private:
    explicit Font(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

}  // namespace cr::render
