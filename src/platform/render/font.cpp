#include "platform/render/font.h"

#include <algorithm>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/render/file_bytes.h"
#include "platform/render/mip_chain.h"
#include "platform/render/utf8.h"

namespace cr::render {

namespace {

// Where one baked glyph sits in the atlas and how it is placed against the pen, in baked pixels
// (y grows downwards from the baseline).
struct BakedGlyph {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0;
    float xadvance = 0;
    FT_UInt index = 0;  // glyph index in the face, for kerning
};

struct FreeTypeLibrary {
    FT_Library handle = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    ~FreeTypeLibrary() {
        if (handle) FT_Done_FreeType(handle);
    }
};

// FreeType's own table of error messages, built the way its errors header documents.
struct FreeTypeError {
    int code;
    const char* message;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
constexpr FreeTypeError kFreeTypeErrors[] =
#include FT_ERRORS_H

    std::string freeTypeMessage(FT_Error code) {
    for (const FreeTypeError& e : kFreeTypeErrors) {
        if (e.message && e.code == code) return e.message;
    }
    return "error " + std::to_string(code);
}

// One library for every font. FreeType's library is not safe to use from two threads at once:
// fonts are loaded on one thread at a time (the start-up bake runs on its own thread while the
// main thread uses no font, and is joined before any font is used).
FT_Library freeType() {
    static FreeTypeLibrary library;
    return library.handle;
}

}  // namespace

// FreeType parses the font: it checks every table against the file's length, so a damaged or
// hostile file gives an error instead of a read out of bounds.
struct Font::Data {
    std::vector<std::uint8_t> ttf;  // the face reads from these bytes
    FT_Face face = nullptr;
    float bakeSize = 0.0f;
    int ascent = 0, descent = 0, lineGap = 0;  // font units
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<std::uint8_t> atlas;  // while baking; then level 0 of `levels`
    // The atlas with its mip chain, made with the bake so that the thread that bakes a font
    // (at start-up not the one that draws) does that work too.
    std::vector<MipLevel> levels;
    std::unordered_map<char32_t, BakedGlyph> glyphs;
    ~Data() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// The characters a game menu needs: ASCII, Latin-1 and Latin Extended-A for names, typographic
// punctuation, the euro sign, arrows, stars and check marks, and the replacement character.
constexpr std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2027},
    {0x2030, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x2190, 0x2193},
    {0x2605, 0x2606}, {0x2713, 0x2717}, {0xFFFD, 0xFFFD},
};

// Empty texels around each glyph, so mipmapped sampling does not bleed between neighbours.
constexpr int kPadding = 4;

// Renders every needed glyph the face has (of `only`, when it is not empty: sorted code points)
// and packs them in rows. False when they do not fit.
bool bake(Font::Data& d, int width, int height, const std::u32string& only) {
    d.atlas.assign(std::size_t(width) * std::size_t(height), 0);
    d.glyphs.clear();
    int penX = kPadding, penY = kPadding, rowHeight = 0;
    for (auto [first, last] : kRanges) {
        for (char32_t cp = first; cp <= last; ++cp) {
            if (!only.empty() && !std::binary_search(only.begin(), only.end(), cp)) continue;
            const FT_UInt index = FT_Get_Char_Index(d.face, FT_ULong(cp));
            if (index == 0) continue;
            // A glyph the face cannot render (damaged outline) is left out and drawn as missing.
            if (FT_Load_Glyph(d.face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_GlyphSlot slot = d.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) continue;
            const int w = int(bitmap.width), h = int(bitmap.rows);
            if (w + 2 * kPadding > width || h + 2 * kPadding > height) return false;
            if (penX + w + kPadding > width) {
                penX = kPadding;
                penY += rowHeight + kPadding;
                rowHeight = 0;
            }
            if (penY + h + kPadding > height) return false;
            for (int row = 0; row < h; ++row) {
                const std::uint8_t* src = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
                std::copy(src, src + w,
                          d.atlas.begin() + std::ptrdiff_t(penY + row) * width + penX);
            }
            BakedGlyph g;
            g.x0 = penX;
            g.y0 = penY;
            g.x1 = penX + w;
            g.y1 = penY + h;
            g.xoff = float(slot->bitmap_left);
            g.yoff = -float(slot->bitmap_top);
            g.xoff2 = g.xoff + float(w);
            g.yoff2 = g.yoff + float(h);
            g.xadvance = float(slot->advance.x) / 64.0f;
            g.index = index;
            d.glyphs.emplace(cp, g);
            penX += w + kPadding;
            rowHeight = std::max(rowHeight, h);
        }
    }
    d.atlasWidth = width;
    d.atlasHeight = height;
    return true;
}

// Kerning between two glyphs in screen pixels; zero where the font says nothing.
float kerning(const Font::Data& d, const BakedGlyph& left, const BakedGlyph& right,
              float unitsToScreen) {
    if (!FT_HAS_KERNING(d.face)) return 0.0f;
    FT_Vector k{};
    if (FT_Get_Kerning(d.face, left.index, right.index, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
    return float(k.x) * unitsToScreen;
}

}  // namespace

std::optional<Font> Font::fromTtf(std::vector<std::uint8_t> ttf, std::string* error,
                                  float bakePixelSize, GlyphSet glyphs) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return std::nullopt;
    };
    if (bakePixelSize < 4.0f || bakePixelSize > 256.0f) return fail("bake size out of range");
    if (!freeType()) return fail("the font library could not start");
    auto d = std::make_shared<Data>();
    d->ttf = std::move(ttf);
    d->bakeSize = bakePixelSize;
    if (d->ttf.empty()) return fail("not a TrueType font: the file is empty");
    const FT_Error opened =
        FT_New_Memory_Face(freeType(), d->ttf.data(), FT_Long(d->ttf.size()), 0, &d->face);
    if (opened != 0) {
        d->face = nullptr;
        return fail("not a usable TrueType font: " + freeTypeMessage(opened));
    }
    if (!FT_IS_SCALABLE(d->face)) return fail("not a scalable font");
    d->ascent = d->face->ascender;
    d->descent = d->face->descender;
    d->lineGap = std::max(0, d->face->height - (d->ascent - d->descent));
    if (d->ascent - d->descent <= 0) return fail("font has no usable line metrics");
    // The baked size is the height from the lowest descender to the highest ascender.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = FT_Long(bakePixelSize * 64.0f);
    if (FT_Request_Size(d->face, &request) != 0) return fail("font cannot be scaled");
    std::u32string only = decodeUtf8(glyphs.of);
    std::sort(only.begin(), only.end());
    // A few lines' glyphs fit a small atlas, which is quicker to clear and to mipmap.
    const int first = only.empty() ? 1024 : 256;
    bool fits = false;
    for (int size = first; !fits && size <= 2048; size *= 2)
        fits = bake(*d, size, size, only);
    if (!fits) return fail("glyphs do not fit the atlas");
    if (d->glyphs.empty()) return fail("font has none of the needed characters");
    d->levels = buildMipChain(d->atlasWidth, d->atlasHeight, 1, std::move(d->atlas));
    d->atlas = {};
    return Font(std::move(d));
}

std::optional<Font> Font::load(const std::string& path, std::string* error, float bakePixelSize,
                               GlyphSet glyphs) {
    auto bytes = readFileBytes(path, error);
    if (!bytes) return std::nullopt;
    std::string reason;
    auto font = fromTtf(std::move(*bytes), &reason, bakePixelSize, glyphs);
    if (!font && error) *error = path + ": " + reason;
    return font;
}

std::optional<Font> Font::loadWithFallback(const std::string& path, std::string* problem,
                                           float bakePixelSize, GlyphSet glyphs) {
    std::string reason;
    if (auto font = load(path, &reason, bakePixelSize, glyphs)) return font;
    std::string fallbackReason;
    auto fallback = load(kFallbackFontPath, &fallbackReason, bakePixelSize, glyphs);
    if (problem)
        *problem = reason + (fallback ? std::string("; using ") + kFallbackFontPath
                                      : "; no fallback either: " + fallbackReason);
    return fallback;
}

float Font::lineHeight(float pixelSize) const {
    const Data& d = *data_;
    return float(d.ascent - d.descent + d.lineGap) * pixelSize / float(d.ascent - d.descent);
}

float Font::ascent(float pixelSize) const {
    const Data& d = *data_;
    return float(d.ascent) * pixelSize / float(d.ascent - d.descent);
}

bool Font::hasGlyph(char32_t codePoint) const {
    return data_->glyphs.count(codePoint) != 0;
}
float Font::bakePixelSize() const {
    return data_->bakeSize;
}

int Font::atlasWidth() const {
    return data_->atlasWidth;
}
int Font::atlasHeight() const {
    return data_->atlasHeight;
}
const std::vector<std::uint8_t>& Font::atlasPixels() const {
    return data_->levels.front().texels;
}
const std::vector<MipLevel>& Font::atlasLevels() const {
    return data_->levels;
}

namespace {

// Advance of a box drawn for a missing glyph, as a share of the pixel size.
constexpr float kMissingAdvance = 0.6f;

}  // namespace

std::vector<GlyphQuad> Font::layout(std::string_view utf8, glm::vec2 anchor, float pixelSize,
                                    TextAlign align) const {
    const Data& d = *data_;
    std::vector<GlyphQuad> quads;
    if (pixelSize <= 0.0f) return quads;
    const std::u32string text = decodeUtf8(utf8);
    const float bakeToScreen = pixelSize / d.bakeSize;
    const float unitsToScreen = pixelSize / float(d.ascent - d.descent);
    const float lineStep = lineHeight(pixelSize);
    const float ascentPx = ascent(pixelSize);

    std::size_t lineStart = 0;
    float top = anchor.y;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find(U'\n', lineStart);
        if (lineEnd == std::u32string::npos) lineEnd = text.size();
        const std::size_t firstQuad = quads.size();
        const float baseline = top + ascentPx;
        float pen = 0.0f;
        const BakedGlyph* previous = nullptr;
        for (std::size_t i = lineStart; i < lineEnd; ++i) {
            const char32_t cp = text[i];
            if (cp < 0x20) continue;  // other control characters take no space
            auto found = d.glyphs.find(cp);
            if (found == d.glyphs.end()) {
                GlyphQuad q;
                q.missing = true;
                q.min = {pen + 0.08f * pixelSize, baseline - 0.7f * pixelSize};
                q.max = {pen + (kMissingAdvance - 0.08f) * pixelSize, baseline};
                quads.push_back(q);
                pen += kMissingAdvance * pixelSize;
                previous = nullptr;
                continue;
            }
            const BakedGlyph& g = found->second;
            if (previous) pen += kerning(d, *previous, g, unitsToScreen);
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                q.min = {pen + g.xoff * bakeToScreen, baseline + g.yoff * bakeToScreen};
                q.max = {pen + g.xoff2 * bakeToScreen, baseline + g.yoff2 * bakeToScreen};
                q.uvMin = {float(g.x0) / float(d.atlasWidth), float(g.y0) / float(d.atlasHeight)};
                q.uvMax = {float(g.x1) / float(d.atlasWidth), float(g.y1) / float(d.atlasHeight)};
                quads.push_back(q);
            }
            pen += g.xadvance * bakeToScreen;
            previous = &g;
        }
        // Align the finished line by its advance width.
        const float shift = align == TextAlign::Left     ? 0.0f
                            : align == TextAlign::Centre ? -pen * 0.5f
                                                         : -pen;
        for (std::size_t q = firstQuad; q < quads.size(); ++q) {
            quads[q].min.x += anchor.x + shift;
            quads[q].max.x += anchor.x + shift;
        }
        top += lineStep;
        lineStart = lineEnd + 1;
    }
    return quads;
}

glm::vec2 Font::measure(std::string_view utf8, float pixelSize) const {
    const Data& d = *data_;
    if (pixelSize <= 0.0f) return {0.0f, 0.0f};
    const std::u32string text = decodeUtf8(utf8);
    const float bakeToScreen = pixelSize / d.bakeSize;
    const float unitsToScreen = pixelSize / float(d.ascent - d.descent);
    float widest = 0.0f, pen = 0.0f;
    int lines = 1;
    const BakedGlyph* previous = nullptr;
    for (const char32_t cp : text) {
        if (cp == U'\n') {
            widest = std::max(widest, pen);
            pen = 0.0f;
            previous = nullptr;
            ++lines;
            continue;
        }
        if (cp < 0x20) continue;
        auto found = d.glyphs.find(cp);
        if (found == d.glyphs.end()) {
            pen += kMissingAdvance * pixelSize;
            previous = nullptr;
            continue;
        }
        if (previous) pen += kerning(d, *previous, found->second, unitsToScreen);
        pen += found->second.xadvance * bakeToScreen;
        previous = &found->second;
    }
    widest = std::max(widest, pen);
    return {widest, pixelSize + float(lines - 1) * lineHeight(pixelSize)};
}

}  // namespace cr::render
