// Font baking, measurement and layout, and UTF-8 decoding (no GL needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/file_bytes.h"
#include "platform/render/font.h"
#include "platform/render/utf8.h"

namespace cr::render {
namespace {

// Checks text handling from bytes to glyph quads: decoding UTF-8, loading and baking a font,
// measuring a string and laying it out. Most font tests share one DejaVu Sans instance, which must
// be installed at this path, and compare measure and layout with each other instead of with fixed
// pixel values. The last tests damage font data on purpose, to see that loading reports a reason
// and that loadWithFallback still delivers a usable font.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The static local is initialised on the first call, so the font is loaded and baked once and then
// shared. Callers get a const reference and cannot change it for one another.
const Font& dejaVu() {
    static const Font font = [] {
        std::string error;
        auto loaded = Font::load(kFontPath, &error);
        if (!loaded) ADD_FAILURE() << error;
        return *loaded;
    }();
    return font;
}

TEST(Utf8, DecodesValidAndReplacesBrokenSequences) {
    struct Case {
        const char* name;
        std::string input;
        std::u32string expected;
    };
    // Each byte that is not part of a valid sequence becomes its own U+FFFD, and decoding goes on
    // at the next byte: the cut-off E2 82 gives two, the surrogate ED A0 80 three. Some literals
    // are split because a \x escape takes in every hex digit after it, so "\x80b" would be read as
    // one escape.
    const std::vector<Case> cases = {
        {"ascii", "Go!", U"Go!"},
        {"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
        {"three bytes",
         "\xE2\x82\xAC"
         "5",
         U"\u20AC"
         "5"},
        {"four bytes", "\xF0\x9F\x90\xB4", U"\U0001F434"},
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFD"
         "b"},
        {"truncated at end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead",
         "\xFF"
         "x",
         U"\uFFFD"
         "x"},
        {"empty", "", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.input), c.expected) << c.name;
}

TEST(Font, RejectsBytesThatAreNotAFont) {
    std::string error;
    EXPECT_FALSE(Font::fromTtf({}, &error));
    EXPECT_FALSE(error.empty());
    // Plenty of bytes, so it is their content that must be refused and not their number.
    EXPECT_FALSE(Font::fromTtf(std::vector<std::uint8_t>(4096, 0x41), &error));
    error.clear();
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

TEST(Font, AtlasHoldsTheCharactersMenusUse) {
    const Font& font = dejaVu();
    for (char32_t cp : {U'A', U'z', U'0', U'\u00E9', U'\u0141', U'\u20AC', U'\u2026', U'\u2605'})
        EXPECT_TRUE(font.hasGlyph(cp)) << std::hex << std::uint32_t(cp);
    // This character is absent from the atlas; the measuring and layout tests below rely on it as
    // their missing glyph.
    EXPECT_FALSE(font.hasGlyph(U'\u4E2D'));
    EXPECT_GT(font.atlasWidth(), 0);
    // One byte per texel. The width is widened before the multiplication so the product is not
    // computed in int.
    EXPECT_EQ(font.atlasPixels().size(), std::size_t(font.atlasWidth()) * font.atlasHeight());
    // The mip chain comes with the bake: level 0 is the atlas, the last level one texel.
    const auto& levels = font.atlasLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front().width, font.atlasWidth());
    EXPECT_EQ(levels.front().texels, font.atlasPixels());
    EXPECT_EQ(levels.back().width * levels.back().height, 1);
    EXPECT_EQ(levels.back().texels.size(), 1u);
}

TEST(Font, MeasureGrowsWithTextAndScalesWithSize) {
    const Font& font = dejaVu();
    const glm::vec2 hello = font.measure("Hello", 24);
    EXPECT_GT(hello.x, 30);
    // A single line is exactly as tall as the font size. Each further line adds lineHeight, so two
    // lines at 24 measure 24 + lineHeight(24).
    EXPECT_FLOAT_EQ(hello.y, 24);
    EXPECT_GT(font.measure("Hello world", 24).x, hello.x);
    // Doubling the size should double the width, give or take a pixel.
    EXPECT_NEAR(font.measure("Hello", 48).x, hello.x * 2, 1.0);
    EXPECT_EQ(font.measure("", 24).x, 0);
    // A second line adds a line height; the width is the widest line.
    const glm::vec2 twoLines = font.measure("Hello\nHi", 24);
    EXPECT_FLOAT_EQ(twoLines.x, hello.x);
    EXPECT_FLOAT_EQ(twoLines.y, 24 + font.lineHeight(24));
    // These three bytes are U+4E2D in UTF-8, the character the atlas lacks.
    EXPECT_GT(font.measure("\xE4\xB8\xAD", 24).x, 0) << "a missing glyph still takes space";
}

TEST(Font, LayoutAgreesWithMeasureForEveryAlignment) {
    const Font& font = dejaVu();
    const std::string text = "Clear round";
    const float width = font.measure(text, 30).x;
    // The x of 100 is the anchor: the text starts there, is centred on it or ends there, depending
    // on the alignment.
    for (auto [align, left] :
         {std::pair{TextAlign::Left, 100.0f}, std::pair{TextAlign::Centre, 100.0f - width / 2},
          std::pair{TextAlign::Right, 100.0f - width}}) {
        const auto quads = font.layout(text, {100, 50}, 30, align);
        // "Clear round" has 11 characters, one of them the space, which leaves 10 quads.
        ASSERT_EQ(quads.size(), 10u) << "one quad per visible glyph, none for the space";
        // A quad starts where the glyph's shape starts, which can lie a little beside the pen
        // position, hence the tolerance.
        EXPECT_NEAR(quads.front().min.x, left, 4.0);
        EXPECT_LE(quads.back().max.x, left + width + 1.0f);
        for (const GlyphQuad& q : quads) {
            EXPECT_FALSE(q.missing);
            // The y passed to layout is the top of the line, so the glyphs lie between 50 and 50 +
            // 30, with a pixel to spare on each side.
            EXPECT_GE(q.min.y, 50.0f - 1.0f);
            EXPECT_LE(q.max.y, 50.0f + 30.0f + 1.0f);
            EXPECT_LT(q.uvMin.x, q.uvMax.x);
        }
    }
    // The same letter on both lines has the same offsets inside its line, so the difference
    // between the quads is the line height alone.
    const auto lines = font.layout("A\nA", {0, 0}, 20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1].min.y - lines[0].min.y, font.lineHeight(20));
    EXPECT_FLOAT_EQ(lines[1].min.x, lines[0].min.x);
}

TEST(Font, MissingAndControlCharactersInLayout) {
    const Font& font = dejaVu();
    // Four characters: a, the missing U+4E2D, a tab and b. The missing one still gets a quad with
    // a width, flagged so that a caller can tell it apart.
    const auto quads = font.layout("a\xE4\xB8\xAD\tb", {0, 0}, 20);
    ASSERT_EQ(quads.size(), 3u) << "the tab takes no quad";
    EXPECT_FALSE(quads[0].missing);
    EXPECT_TRUE(quads[1].missing);
    EXPECT_GT(quads[1].max.x, quads[1].min.x);
    EXPECT_GT(quads[2].min.x, quads[1].max.x);
    EXPECT_TRUE(font.layout("abc", {0, 0}, 0).empty());
}

// Cut or garbled font files must give an error (or, where what is left still parses, a font),
// never a read outside the bytes. Cuts anywhere in the table data used to crash the parser.
TEST(Font, DamagedFontFilesGiveAnErrorNotACrash) {
    std::string error;
    const auto whole = readFileBytes(kFontPath, &error);
    ASSERT_TRUE(whole) << error;
    std::vector<std::vector<std::uint8_t>> damaged;
    // The font file must be longer than the largest cut, or the end iterator would run past its
    // data.
    for (const std::size_t cut : {12u, 500u, 1000u, 4000u, 20000u, 100000u, 400000u})
        damaged.emplace_back(whole->begin(), whole->begin() + std::ptrdiff_t(cut));
    damaged.emplace_back(whole->begin(), whole->end() - 1);
    // Every table record of the directory pointing past the end of the file, one at a time.
    const std::size_t tables = std::size_t((*whole)[4]) << 8 | (*whole)[5];
    for (std::size_t t = 0; t < tables; ++t) {
        std::vector<std::uint8_t> bytes = *whole;
        // The directory starts after a 12-byte header and has 16 bytes per table, with the table's
        // offset 8 bytes into its record. For t = 2 that is 12 + 32 + 8 = 52, so bytes 52 to 55
        // are overwritten.
        const std::size_t offsetField = 12 + 16 * t + 8;
        for (std::size_t k = 0; k < 4; ++k)
            bytes[offsetField + k] = 0xFF;
        damaged.push_back(std::move(bytes));
    }
    int refused = 0;
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        // Cleared for each case, so a refusal cannot pass on the message left by an earlier one.
        error.clear();
        const auto font = Font::fromTtf(damaged[i], &error);
        if (!font) {
            EXPECT_FALSE(error.empty()) << "case " << i;
            ++refused;
        }
    }
    EXPECT_GE(refused, 7) << "every cut before the glyph data leaves no usable font";
}

TEST(Font, ADamagedFontFallsBackToTheSystemFont) {
    const auto path = std::filesystem::temp_directory_path() / "cr_font_test_cut.ttf";
    {
        // The inner scope closes the stream, so the file is complete on disk before the font
        // loader opens it.
        std::ofstream out(path, std::ios::binary);
        out << "\x00\x01\x00\x00 a font cut short";
    }
    std::string problem;
    const auto font = Font::loadWithFallback(path.string(), &problem);
    // Removed before the first assertion, since a fatal one would return and leave the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(font) << problem;
    EXPECT_TRUE(font->hasGlyph(U'A'));
    // Getting a font does not mean there was no problem: the message names both the refused file
    // and the fallback used in its place.
    EXPECT_NE(problem.find(path.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find(kFallbackFontPath), std::string::npos) << problem;

    // A marker value: if it is still there afterwards, a successful load did not touch the
    // message.
    problem = "stale";
    EXPECT_TRUE(Font::loadWithFallback(kFontPath, &problem));
    EXPECT_EQ(problem, "stale") << "a good font is no problem to report";
}

}  // namespace
}  // namespace cr::render
