// Render assets by name: the material and sky file formats, the asset checkers a scene's
// validation uses, and loading meshes, fonts and sprites through the RenderSystem.
#include <gtest/gtest.h>

#include <future>

#include "platform/core/asset_ref.h"
#include "platform/render/file_bytes.h"
#include "platform/render/image.h"
#include "platform/render/material_file.h"
#include "platform/render/sky_file.h"
#include "world_fixture.h"

namespace cr::testing {
namespace {

// Feeds the material and sky parsers JSON text, asks the asset catalogue which names exist, and
// loads meshes, materials, fonts and sprites by name through rs_. The WorldRenderTest cases first
// write their files below content_, then draw a frame or ask for an id, and finally count log
// lines. That order matters: the outcome of a name, good or bad, is kept after the first request,
// and a failure is logged only then. Fonts have a second way in, baked by bakeFont on another
// thread and handed over through adoptFont, which must end in the same state as a direct request.
TEST(MaterialFile, ReadsEveryKeyAndDefaultsTheRest) {
    render::MaterialSpec spec;
    std::string error;
    ASSERT_TRUE(render::parseMaterialFile(
        R"({"baseColour": [0.5, 0.25, 1], "texture": "grass.png", "lit": false,
            "transparent": true, "doubleSided": true, "castsShadow": false, "palette": true})",
        spec, error))
        << error;
    EXPECT_EQ(spec.baseColour, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f)) << "3 numbers: alpha 1";
    EXPECT_EQ(spec.texture, "grass.png");
    EXPECT_FALSE(spec.lit);
    EXPECT_TRUE(spec.transparent);
    EXPECT_TRUE(spec.doubleSided);
    EXPECT_FALSE(spec.castsShadow);
    EXPECT_TRUE(spec.palette);

    // The same spec goes in again, still holding the values read above. An empty object must bring
    // lit and castsShadow back to true, so the parser starts from defaults instead of merging into
    // what it is given.
    ASSERT_TRUE(render::parseMaterialFile("{}", spec, error)) << error;
    EXPECT_EQ(spec.baseColour, glm::vec4(1.0f));
    EXPECT_TRUE(spec.lit);
    EXPECT_TRUE(spec.castsShadow);
    EXPECT_FALSE(spec.palette);
}

TEST(MaterialFile, BrokenFilesSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // The search is for part of the message, so wording around it may change. A number is
             // no substitute for a boolean, a texture may not name a path, and a misspelt key is
             // an error instead of being ignored.
             Case{"", "not valid JSON"},
             Case{"[1, 2]", "expected a JSON object"},
             Case{R"({"baseColour": [1, 0]})", "baseColour: expected a colour of 3 or 4"},
             Case{R"({"baseColour": [1, 0, "x"]})", "baseColour: expected an array of 3"},
             Case{R"({"lit": 1})", "lit: expected true or false"},
             Case{R"({"texture": "../secret.png"})", "texture: expected a plain file name"},
             Case{R"({"colour": [1, 1, 1]})", "unknown key \"colour\""},
         }) {
        render::MaterialSpec spec;
        // A marker that no case contains: if the parser wrote into spec before it had accepted the
        // whole file, this value would be lost.
        spec.texture = "kept";
        std::string error;
        EXPECT_FALSE(render::parseMaterialFile(c.text, spec, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(spec.texture, "kept") << "a refused file changes nothing";
    }
}

TEST(SkyFile, KeysLeftOutKeepTheDefaultsAndBadOnesAreRefused) {
    render::SkyStyle sky;
    std::string error;
    ASSERT_TRUE(render::parseSkyFile(R"({"haze": 0.9, "zenithColour": [0, 0, 1]})", sky, error))
        << error;
    EXPECT_EQ(sky.haze, 0.9f);
    EXPECT_EQ(sky.zenithColour, glm::vec3(0, 0, 1));
    // Compared with a fresh SkyStyle instead of a number, so a changed default needs no change
    // here.
    EXPECT_EQ(sky.sunSize, render::SkyStyle{}.sunSize);

    // In order: a wrong type, a direction with two numbers instead of three, a key the format does
    // not know (the names are spelt "Colour"), and JSON that breaks off.
    for (const char* bad : {R"({"haze": "thick"})", R"({"sunDirection": [0, 1]})",
                            R"({"sunColor": [1, 1, 1]})", "{"}) {
        EXPECT_FALSE(render::parseSkyFile(bad, sky, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// The shipped skies are the four named looks, field for field.
TEST(SkyFile, TheShippedSkiesMatchTheNamedLooks) {
    // Walks the list of names instead of a copy of it, so a newly listed look needs a file of the
    // same name in the skies folder or this test fails.
    for (std::string_view name : render::skyPresetNames()) {
        const std::string path =
            std::string(CR_CONTENT_DIR) + "/skies/" + std::string(name) + ".json";
        std::string error;
        const auto bytes = render::readFileBytes(path, &error);
        ASSERT_TRUE(bytes) << error;
        render::SkyStyle sky;
        ASSERT_TRUE(render::parseSkyFile(std::string(bytes->begin(), bytes->end()), sky, error))
            << path << ": " << error;
        // Dereferenced without a check because the name comes from skyPresetNames itself.
        const render::SkyStyle preset = *render::skyPreset(name);
        // The comparisons are exact, with no tolerance: a preset and its JSON file have to be
        // edited together, and a rounded decimal in the file is enough to fail.
        EXPECT_EQ(sky.zenithColour, preset.zenithColour) << name;
        EXPECT_EQ(sky.horizonColour, preset.horizonColour) << name;
        EXPECT_EQ(sky.sunDirection, preset.sunDirection) << name;
        EXPECT_EQ(sky.cloudAmount, preset.cloudAmount) << name;
        EXPECT_EQ(sky.mountainHeight, preset.mountainHeight) << name;
    }
}

TEST_F(WorldRenderTest, TheCheckersKnowWhichAssetsExist) {
    writeText(content_ / "meshes/rail.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // For a sprite the checker looks only at whether the file is there; its content would matter
    // first on loading.
    writeText(content_ / "sprites/dot.png", "not really a png, but there");
    struct Case {
        const char* kind;
        const char* name;
        bool exists;
    };
    for (const Case& c : {
             // box, capsule and plane are built in and need no file. Files are found with or
             // without their extension. The last row points at the rail.obj written above, yet is
             // refused because the name climbs out of its folder.
             Case{"mesh", "box", true},
             Case{"mesh", "capsule", true},
             Case{"mesh", "plane", true},
             Case{"mesh", "rail", true},
             Case{"mesh", "rail.obj", true},
             Case{"mesh", "torus", false},
             Case{"material", "red", true},
             Case{"material", "broken", false},
             Case{"material", "purple", false},
             Case{"sky", "blue", true},
             Case{"sky", "night", false},
             Case{"sprite", "dot", true},
             Case{"sprite", "star", false},
             Case{"font", "DejaVuSans", true},
             Case{"font", "DejaVuSans.ttf", true},
             Case{"font", "Comic", false},
             Case{"mesh", "../meshes/rail", false},
         }) {
        std::string error;
        EXPECT_EQ(AssetCatalog::global().check(c.kind, c.name, error), c.exists)
            << c.kind << " " << c.name << ": " << error;
    }
}

TEST_F(WorldRenderTest, AnObjMeshFileIsDrawnLikeABuiltInOne) {
    // A 2 m square facing the camera (counter-clockwise around its normal, -z).
    writeText(content_ / "meshes/panel.obj", "v -1 -1 0\nv -1 1 0\nv 1 1 0\nv 1 -1 0\nf 1 2 3 4\n");
    Entity& box = knownScene();
    // Renamed before the first frame is drawn, so the panel is what gets loaded and drawn in the
    // box's place, with the box's own material.
    box.component<MeshVisual>()->mesh.name = "panel";
    EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed);
    EXPECT_EQ(logLines("warning"), 0);
}

// A palette's faces read the one texel their texture coordinate falls in; the same image in a
// filtered material blends a texel with its neighbour.
TEST_F(WorldRenderTest, APaletteMaterialReadsItsTextureUnfiltered) {
    // One row of two texels, red on the left. With a single row, only u decides which colour is
    // read.
    const render::RgbaImage redThenBlue{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    // Encoded and written as a real PNG, so the image takes the same way through the material file
    // and the decoder as any other texture.
    const auto png = render::encodePng(redThenBlue, nullptr);
    ASSERT_TRUE(png);
    writeText(content_ / "materials/two.png", std::string(png->begin(), png->end()));
    writeText(content_ / "materials/palette.json",
              R"({"texture": "two.png", "lit": false, "palette": true})");
    writeText(content_ / "materials/filtered.json", R"({"texture": "two.png", "lit": false})");
    // A 2 m square facing the camera, the image across it.
    writeText(content_ / "meshes/panel_uv.obj",
              "v -1 -1 0\nv -1 1 0\nv 1 1 0\nv 1 -1 0\nvt 0 0\nvt 0 1\nvt 1 1\nvt 1 0\n"
              "f 1/1 2/2 3/3 4/4\n");
    struct Case {
        const char* material;
        // Texel middles lie at u = 0.25 and 0.75. At u = 0.35 a filtered read is 0.1 / 0.5 = a
        // fifth of the way to blue: 0.8 x 255 = 204 red and 0.2 x 255 = 51 blue. Unfiltered, it
        // stays pure red.
        glm::ivec3 nearRed, nearBlue;  // a fifth of the way in from the middle of each texel
        int tolerance;                 // the filtered one: the pixel's middle is not quite there
    } cases[] = {{"palette", {255, 0, 0}, {0, 0, 255}, 3},
                 {"filtered", {204, 0, 51}, {51, 0, 204}, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        restart({});
        Entity& panel = knownScene();
        panel.component<MeshVisual>()->mesh.name = "panel_uv";
        panel.component<MeshVisual>()->material.name = c.material;
        const render::RgbImage image = frame();
        // u = 0.35 and 0.65: from x = -1 at u = 0 to x = 1 at u = 1.
        const glm::ivec2 red = project({-0.3f, 1, 0}), blue = project({0.3f, 1, 0});
        EXPECT_LE(difference(pixel(image, red.x, red.y), c.nearRed), c.tolerance);
        EXPECT_LE(difference(pixel(image, blue.x, blue.y), c.nearBlue), c.tolerance);
    }
    EXPECT_EQ(logLines("warning"), 0);
}

TEST_F(WorldRenderTest, FontsAndSpritesAreLoadedOnceByName) {
    const render::FontId font = rs_->font("DejaVuSans");
    ASSERT_TRUE(font.valid());
    // Equal ids show that no second copy was loaded; the name with its extension and the empty
    // name must lead to the same entry.
    EXPECT_EQ(rs_->font("DejaVuSans"), font);
    EXPECT_EQ(rs_->font("DejaVuSans.ttf"), font);
    EXPECT_EQ(rs_->font(""), font) << "the default font";
    EXPECT_NE(rs_->renderer().font(font), nullptr);

    // Four pixels of four bytes, all opaque white.
    render::RgbaImage dot{2, 2, std::vector<std::uint8_t>(16, 255)};
    std::string error;
    const auto png = render::encodePng(dot, &error);
    ASSERT_TRUE(png) << error;
    std::filesystem::create_directories(content_ / "sprites");
    ASSERT_TRUE(render::writeFileBytes((content_ / "sprites/dot.png").string(), *png, &error));
    writeText(content_ / "sprites/garbage.png", "no image here");
    const render::TextureId sprite = rs_->sprite("dot");
    EXPECT_TRUE(sprite.valid());
    EXPECT_EQ(rs_->sprite("dot"), sprite);

    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(rs_->font("NoSuchFont").valid()) << "the system's fallback font";
        EXPECT_FALSE(rs_->sprite("garbage").valid());
        EXPECT_FALSE(rs_->sprite("missing").valid());
        EXPECT_FALSE(rs_->sprite("../sprites/dot").valid());
    }
    EXPECT_EQ(logLines("font \"NoSuchFont\""), 1);
    EXPECT_EQ(logLines("sprite \"garbage\""), 1);
    EXPECT_EQ(logLines("sprite \"missing\""), 1);
}

// The start bakes the UI font on a thread of its own while the display opens and hands it over
// afterwards: the font taken in must be the one the renderer would have loaded, and a missing or
// unusable file must be reported the same way, once.
TEST_F(WorldRenderTest, AFontBakedOnAnotherThreadIsTheFontTheRendererLoads) {
    // launch::async forces a real second thread; a deferred task would run inside get() on this
    // one. The folder is copied into the task, so the thread touches nothing of the fixture.
    auto aside = std::async(std::launch::async, [dir = content_] {
        return RenderAssets::bakeFont(dir, "DejaVuSans.ttf");
    });
    RenderAssets::BakedFont baked = aside.get();
    // The extension is stripped while baking, so later requests with either spelling meet the same
    // entry.
    EXPECT_EQ(baked.name, "DejaVuSans");
    EXPECT_EQ(baked.problem, "");
    // Adopted before anything asks for the default font, since a request made earlier would have
    // loaded it directly.
    const render::FontId adopted = rs_->adoptFont(std::move(baked));
    ASSERT_TRUE(adopted.valid());
    EXPECT_EQ(rs_->font(""), adopted) << "the default font is the adopted one, not a second bake";

    std::string error;
    // A separate load of the same file serves as the reference: equal atlas pixels show the same
    // glyph images, and equal measurements the same spacing.
    const auto direct = render::Font::load((content_ / "fonts/DejaVuSans.ttf").string(), &error);
    ASSERT_TRUE(direct) << error;
    const render::Font* font = rs_->renderer().font(adopted);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->atlasPixels(), direct->atlasPixels());
    EXPECT_EQ(font->measure("Play Rate us", 32.0f), direct->measure("Play Rate us", 32.0f));

    // A second bake of a name already loaded changes nothing.
    EXPECT_EQ(rs_->adoptFont(RenderAssets::bakeFont(content_, "DejaVuSans")), adopted);
    // Matches a log line about any font name, so neither the adoption nor the repeated bake may
    // have complained.
    EXPECT_EQ(logLines("font \""), 0);
}

TEST_F(WorldRenderTest, AFontBakedAsideThatCannotLoadIsReportedAsFontReportsIt) {
    // A file that exists but cannot be read as a font, as opposed to NoSuchFont, which has no file
    // at all. Both end in the fallback font; a name that is a path gets none.
    writeText(content_ / "fonts/Cut.ttf", "not a font");
    struct Case {
        const char* name;
        bool usable;  // the system's fallback font stands in
        const char* reported;
    };
    for (const Case& c :
         {Case{"NoSuchFont", true, "font \"NoSuchFont\""}, Case{"Cut", true, "font \"Cut\""},
          Case{"../fonts/DejaVuSans", false, "not a plain relative name"}}) {
        SCOPED_TRACE(c.name);
        // c is captured by reference, which holds because get() below waits for the task within
        // the same turn of the loop.
        auto aside = std::async(std::launch::async, [&, dir = content_] {
            return RenderAssets::bakeFont(dir, c.name);
        });
        const render::FontId adopted = rs_->adoptFont(aside.get());
        EXPECT_EQ(adopted.valid(), c.usable);
        // For the refused path both ids are invalid and still have to compare equal.
        EXPECT_EQ(rs_->font(c.name), adopted) << "the outcome is kept, not retried";
        // Counted after font() has asked for the name again, so a second report would make it 2.
        // The log grows over the cases, which is why each one searches for a text of its own.
        EXPECT_EQ(logLines(c.reported), 1);
    }
}

}  // namespace
}  // namespace cr::testing
