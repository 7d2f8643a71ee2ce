#include "platform/render/font.h"

#include <algorithm>
#include <unordered_map>

#include <stb_truetype.h>

#include "platform/render/file_bytes.h"
#include "platform/render/utf8.h"

namespace cr::render {

struct Font::Data {
    std::vector<std::uint8_t> ttf;  // stbtt_fontinfo points into this
    stbtt_fontinfo info{};
    float bakeSize = 0.0f;
    int ascent = 0, descent = 0, lineGap = 0;  // font units
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<std::uint8_t> atlas;
    std::unordered_map<char32_t, stbtt_packedchar> glyphs;
};

namespace {

// The characters a game menu needs: ASCII, Latin-1 and Latin Extended-A for names, typographic
// punctuation, the euro sign, arrows, stars and check marks, and the replacement character.
constexpr std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2027},
    {0x2030, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x2190, 0x2193},
    {0x2605, 0x2606}, {0x2713, 0x2717}, {0xFFFD, 0xFFFD},
};

bool bake(Font::Data& d, int width, int height) {
    d.atlas.assign(std::size_t(width) * std::size_t(height), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, d.atlas.data(), width, height, 0, 4, nullptr)) return false;
    stbtt_PackSetSkipMissingCodepoints(&pack, 1);

    std::vector<std::vector<stbtt_packedchar>> chars;
    std::vector<stbtt_pack_range> ranges;
    for (auto [first, last] : kRanges)
        chars.emplace_back(std::size_t(last - first + 1));
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range r{};
        r.font_size = d.bakeSize;
        r.first_unicode_codepoint_in_range = int(kRanges[i].first);
        r.num_chars = int(chars[i].size());
        r.chardata_for_range = chars[i].data();
        ranges.push_back(r);
    }
    const int ok = stbtt_PackFontRanges(&pack, d.ttf.data(), 0, ranges.data(), int(ranges.size()));
    stbtt_PackEnd(&pack);
    if (!ok) return false;

    d.atlasWidth = width;
    d.atlasHeight = height;
    d.glyphs.clear();
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        for (std::size_t k = 0; k < chars[i].size(); ++k) {
            const char32_t cp = kRanges[i].first + char32_t(k);
            if (stbtt_FindGlyphIndex(&d.info, int(cp)) != 0) d.glyphs.emplace(cp, chars[i][k]);
        }
    }
    return true;
}

}  // namespace

std::optional<Font> Font::fromTtf(std::vector<std::uint8_t> ttf, std::string* error,
                                  float bakePixelSize) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return std::nullopt;
    };
    if (bakePixelSize < 4.0f || bakePixelSize > 256.0f) return fail("bake size out of range");
    auto d = std::make_shared<Data>();
    d->ttf = std::move(ttf);
    d->bakeSize = bakePixelSize;
    // stbtt trusts the tables it finds, so check the basics before handing it the bytes.
    if (d->ttf.size() < 12 || stbtt_GetFontOffsetForIndex(d->ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&d->info, d->ttf.data(), 0))
        return fail("not a TrueType font");
    stbtt_GetFontVMetrics(&d->info, &d->ascent, &d->descent, &d->lineGap);
    if (d->ascent - d->descent <= 0) return fail("font has no usable line metrics");
    if (!bake(*d, 1024, 1024) && !bake(*d, 2048, 2048)) return fail("glyphs do not fit the atlas");
    if (d->glyphs.empty()) return fail("font has none of the needed characters");
    return Font(std::move(d));
}

std::optional<Font> Font::load(const std::string& path, std::string* error, float bakePixelSize) {
    auto bytes = readFileBytes(path, error);
    if (!bytes) return std::nullopt;
    std::string reason;
    auto font = fromTtf(std::move(*bytes), &reason, bakePixelSize);
    if (!font && error) *error = path + ": " + reason;
    return font;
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
int Font::atlasWidth() const {
    return data_->atlasWidth;
}
int Font::atlasHeight() const {
    return data_->atlasHeight;
}
const std::vector<std::uint8_t>& Font::atlasPixels() const {
    return data_->atlas;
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
    const float unitsToScreen = stbtt_ScaleForPixelHeight(&d.info, pixelSize);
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
        char32_t previous = 0;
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
                previous = 0;
                continue;
            }
            if (previous)
                pen += float(stbtt_GetCodepointKernAdvance(&d.info, int(previous), int(cp))) *
                       unitsToScreen;
            const stbtt_packedchar& g = found->second;
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                q.min = {pen + g.xoff * bakeToScreen, baseline + g.yoff * bakeToScreen};
                q.max = {pen + g.xoff2 * bakeToScreen, baseline + g.yoff2 * bakeToScreen};
                q.uvMin = {float(g.x0) / float(d.atlasWidth), float(g.y0) / float(d.atlasHeight)};
                q.uvMax = {float(g.x1) / float(d.atlasWidth), float(g.y1) / float(d.atlasHeight)};
                quads.push_back(q);
            }
            pen += g.xadvance * bakeToScreen;
            previous = cp;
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
    const float unitsToScreen = stbtt_ScaleForPixelHeight(&d.info, pixelSize);
    float widest = 0.0f, pen = 0.0f;
    int lines = 1;
    char32_t previous = 0;
    for (const char32_t cp : text) {
        if (cp == U'\n') {
            widest = std::max(widest, pen);
            pen = 0.0f;
            previous = 0;
            ++lines;
            continue;
        }
        if (cp < 0x20) continue;
        auto found = d.glyphs.find(cp);
        if (found == d.glyphs.end()) {
            pen += kMissingAdvance * pixelSize;
            previous = 0;
            continue;
        }
        if (previous)
            pen += float(stbtt_GetCodepointKernAdvance(&d.info, int(previous), int(cp))) *
                   unitsToScreen;
        pen += found->second.xadvance * bakeToScreen;
        previous = cp;
    }
    widest = std::max(widest, pen);
    return {widest, pixelSize + float(lines - 1) * lineHeight(pixelSize)};
}

}  // namespace cr::render
