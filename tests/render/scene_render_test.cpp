// Renders small known scenes offscreen and checks the pixels that come back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

class SceneRenderTest : public RenderFixture {
  protected:
    MaterialId unlit(glm::vec4 colour) {
        Material m;
        m.baseColour = colour;
        m.lit = false;
        return renderer_->createMaterial(m);
    }
    MaterialId lit(glm::vec4 colour) {
        Material m;
        m.baseColour = colour;
        return renderer_->createMaterial(m);
    }

    // Pixel (x, y) of the image where a world point lands for this frame's camera.
    static glm::ivec2 project(const FrameSetup& setup, glm::vec3 world) {
        const glm::mat4 vp = projectionMatrix(setup.camera, float(kWidth) / float(kHeight)) *
                             viewMatrix(setup.camera);
        const glm::vec4 clip = vp * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * kWidth), int((0.5f - ndc.y * 0.5f) * kHeight)};
    }

    RgbImage drawFrame(const FrameSetup& setup, const std::vector<DrawItem>& items,
                       FrameStats* stats = nullptr) {
        renderer_->beginFrame(setup);
        for (const DrawItem& item : items)
            renderer_->submit(item);
        FrameStats s = renderer_->endFrame();
        if (stats) *stats = s;
        return renderer_->readScreen();
    }

    // A sky that is one flat colour above the horizon: no sun, clouds, haze or mountains.
    static SkyStyle flatSky(glm::vec3 colour) {
        SkyStyle sky;
        sky.zenithColour = sky.horizonColour = colour;
        sky.groundColour = colour;
        sky.sunDirection = {0, -1, 0};
        sky.cloudAmount = 0;
        sky.haze = 0;
        sky.mountainHeight = 0;
        return sky;
    }
};

TEST_F(SceneRenderTest, SkyAboveGroundBelowAndTheBoxInTheMiddle) {
    FrameSetup setup = plainSetup({0, 1.5f, -8}, {0, 1, 0});
    setup.drawSky = true;
    setup.sky = flatSky({0.1f, 0.2f, 0.9f});
    const MeshId ground = renderer_->createMesh(makePlane({400, 400}));
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId green = unlit({0.2f, 0.6f, 0.2f, 1});
    const MaterialId red = unlit({1, 0, 0, 1});
    const glm::mat4 boxAt = glm::translate(glm::mat4(1), glm::vec3(0, 1, 0));

    RgbImage image = drawFrame(setup, {{ground, green}, {box, red, boxAt}});
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_LE(difference(pixel(image, kWidth / 2, 0), {26, 51, 230}), 3) << "sky at the top";
    EXPECT_LE(difference(pixel(image, kWidth / 2, kHeight - 1), {51, 153, 51}), 2)
        << "ground at the bottom";
    EXPECT_EQ(pixel(image, kWidth / 2, kHeight / 2), glm::ivec3(255, 0, 0)) << "box at the centre";
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SceneRenderTest, TheSkyShowsMountainsAndCloudsOnlyWhenItsStyleHasThem) {
    // The sky is built in variants with and without clouds and mountains; each style must get
    // the one that draws what it asks for.
    FrameSetup setup = plainSetup({0, 1.5f, 0}, {0, 1.6f, 10});  // looking level, at the horizon
    setup.drawSky = true;
    const glm::vec3 blue(0.1f, 0.2f, 0.9f);
    struct Case {
        const char* name;
        float mountains;
        float clouds;
        bool red;    // mountain colour just above the horizon
        bool white;  // clouds somewhere overhead
    };
    const Case cases[] = {{"plain", 0, 0, false, false},
                          {"mountains", 0.3f, 0, true, false},
                          {"clouds", 0, 1, false, true},
                          {"both", 0.3f, 1, true, true}};
    for (const Case& c : cases) {
        SkyStyle sky = flatSky(blue);
        sky.mountainHeight = c.mountains;
        sky.mountainColour = {1, 0, 0};
        sky.cloudAmount = c.clouds;
        sky.cloudColour = {1, 1, 1};
        setup.sky = sky;
        setup.camera.world = lookAtWorld({0, 1.5f, 0}, {0, 1.6f, 10});
        const RgbImage level = drawFrame(setup, {});
        bool red = false;
        for (int x = 0; x < kWidth; ++x)
            red = red || pixel(level, x, kHeight / 2 - 4).r > pixel(level, x, kHeight / 2 - 4).b;
        setup.camera.world = lookAtWorld({0, 1.5f, 0}, {0, 11.5f, 1});  // up at the clouds
        const RgbImage up = drawFrame(setup, {});
        bool white = false;
        for (int y = 0; y < kHeight; y += 4) {
            for (int x = 0; x < kWidth; x += 4)
                white = white || pixel(up, x, y).r > 150;
        }
        EXPECT_EQ(red, c.red) << c.name;
        EXPECT_EQ(white, c.white) << c.name;
    }
}

TEST_F(SceneRenderTest, PlusXIsOnTheRightAndPlusYIsUp) {
    // Camera looks along +z; a box to the camera's +x must show on the right half, one at +y on
    // the top half. Getting the view handedness wrong mirrors one of them.
    const FrameSetup setup = plainSetup({0, 0, -6}, {0, 0, 0});
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId red = unlit({1, 0, 0, 1});
    const MaterialId blue = unlit({0, 0, 1, 1});
    RgbImage image = drawFrame(setup, {{box, red, glm::translate(glm::mat4(1), {2, 0, 0})},
                                       {box, blue, glm::translate(glm::mat4(1), {0, 1.5f, 0})}});
    EXPECT_EQ(pixel(image, kWidth * 3 / 4, kHeight / 2), glm::ivec3(255, 0, 0));
    EXPECT_EQ(pixel(image, kWidth / 4, kHeight / 2), glm::ivec3(0, 0, 0));
    const glm::ivec2 up = project(setup, {0, 1.5f, -0.5f});
    EXPECT_LT(up.y, kHeight / 2);
    EXPECT_EQ(pixel(image, up.x, up.y), glm::ivec3(0, 0, 255));
}

TEST_F(SceneRenderTest, LitFacesTowardsTheSunAreBrighterThanFacesAway) {
    FrameSetup setup = plainSetup({-3, 3, -3}, {0, 0, 0});
    setup.light.direction = {1, -1, 1};  // from the camera's side
    const MeshId box = renderer_->createMesh(makeBox({2, 2, 2}));
    RgbImage towards = drawFrame(setup, {{box, lit({1, 0, 0, 1})}});
    setup.light.direction = {-1, -1, -1};  // from behind the box
    RgbImage away = drawFrame(setup, {{box, lit({1, 0, 0, 1})}});
    const glm::ivec2 front = project(setup, {0, 0, -1});  // centre of the face towards the camera
    EXPECT_GT(pixel(towards, front.x, front.y).r, pixel(away, front.x, front.y).r + 60);
    EXPECT_GT(pixel(away, front.x, front.y).r, 0) << "ambient light keeps the dark side visible";
}

// Light worked out at the corners of a face whose normals differ is blended across it: a plane
// facing the sun on its left edge and turned away on its right darkens steadily from left to
// right (only a face whose corners agree may be drawn in one colour).
TEST_F(SceneRenderTest, LightIsBlendedAcrossAFaceWhoseCornersDiffer) {
    FrameSetup setup = plainSetup({0, 8, -0.01f}, {0, 0, 0});
    setup.light.direction = {0, -1, 0};
    MeshData plane = makePlane({4, 4});
    for (MeshVertex& v : plane.vertices)
        v.normal = v.position.x < 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const RgbImage image =
        drawFrame(setup, {{renderer_->createMesh(plane), lit({0.5f, 0.5f, 0.5f, 1})}});
    int previous = 256;
    for (const float x : {-1.8f, -1.2f, -0.6f, 0.0f, 0.6f, 1.2f, 1.8f}) {
        SCOPED_TRACE(x);
        const glm::ivec2 at = project(setup, {x, 0, 0.3f});
        const int green = pixel(image, at.x, at.y).g;
        EXPECT_LT(green, previous - 4);
        previous = green;
    }
}

TEST_F(SceneRenderTest, StaticBatchMatchesDynamicDrawsInOneCallPerMaterial) {
    // Everything inside one batch cell (0..32 m on x and z).
    const glm::vec3 middle(16, 0, 16);
    FrameSetup setup = plainSetup(middle + glm::vec3(0, 6, -12), middle);
    setup.shadows.enabled = true;
    setup.shadows.focus = middle;
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MeshId pole = renderer_->createMesh(makeCylinder(0.2f, 3, 12));
    const MaterialId paint = lit({1, 1, 1, 1});
    const MaterialId wood = lit({0.6f, 0.4f, 0.2f, 1});
    std::vector<StaticItem> items;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            const glm::vec3 at = middle + glm::vec3(float(i) * 2 - 4, 0.5f, float(j) * 2 - 3);
            // Colours on the 1/255 grid, so packing them into vertices loses nothing.
            const glm::vec4 colour(float(i * 50) / 255, float(j * 60) / 255, 1, 1);
            items.push_back({box, paint, glm::translate(glm::mat4(1), at), colour});
            // A mirrored pole: its faces must still point outward after merging.
            glm::mat4 m = glm::translate(glm::mat4(1), at + glm::vec3(0.6f, 1, 0));
            m = glm::rotate(m, glm::radians(90.0f), {0, 0, 1});
            items.push_back({pole, wood, glm::scale(m, {1, 1, -1}), glm::vec4(1)});
        }
    }
    const StaticBatchId batch = renderer_->createStaticBatch(items);

    renderer_->beginFrame(setup);
    renderer_->submitStatic(batch);
    const FrameStats batched = renderer_->endFrame();
    const RgbImage merged = renderer_->readScreen();

    std::vector<DrawItem> dynamic;
    for (const StaticItem& s : items)
        dynamic.push_back({s.mesh, s.material, s.model, s.colour});
    FrameStats single;
    const RgbImage separate = drawFrame(setup, dynamic, &single);

    // Two materials, each drawn once into the shadow map and once on screen.
    EXPECT_EQ(batched.drawCalls, 4);
    EXPECT_EQ(single.drawCalls, 2 * 40);
    EXPECT_EQ(batched.triangles, single.triangles);
    int worst = 0, lit = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            worst = std::max(worst, difference(pixel(merged, x, y), pixel(separate, x, y)));
            if (pixel(merged, x, y) != glm::ivec3(0)) ++lit;
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(lit, kWidth * kHeight / 10) << "the batch drew something";
}

// Faceted geometry goes to the GPU with corners shared between faces, and between touching items
// of a batch; each face still shows its own colour, on both of its triangles.
TEST_F(SceneRenderTest, TouchingBoxesOfABatchKeepTheirOwnColourOnEveryFace) {
    FrameSetup setup = plainSetup({1, 3, -4}, {1, 0.5f, 0});
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId paint = unlit({1, 1, 1, 1});
    const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::vector<StaticItem> items;
    for (int i = 0; i < 3; ++i)  // side by side along x, each face against the next
        items.push_back(
            {box, paint, glm::translate(glm::mat4(1), {float(i), 0.5f, 0}), colours[i]});
    const StaticBatchId batch = renderer_->createStaticBatch(items);
    renderer_->beginFrame(setup);
    renderer_->submitStatic(batch);
    renderer_->endFrame();
    const RgbImage image = renderer_->readScreen();

    for (int i = 0; i < 3; ++i) {
        const glm::ivec3 expected(glm::vec3(colours[i]) * 255.0f);
        const float x = float(i);
        // Two points on each visible face, one in each of its triangles.
        const glm::vec3 points[] = {{x - 0.3f, 0.8f, -0.5f},
                                    {x + 0.3f, 0.2f, -0.5f},  // front
                                    {x - 0.3f, 1.0f, 0.3f},
                                    {x + 0.3f, 1.0f, -0.3f}};  // top
        for (const glm::vec3& p : points) {
            SCOPED_TRACE(::testing::Message()
                         << "box " << i << " at " << p.x << " " << p.y << " " << p.z);
            const glm::ivec2 at = project(setup, p);
            EXPECT_EQ(pixel(image, at.x, at.y), expected);
        }
    }
}

TEST_F(SceneRenderTest, ShadowMapDarkensTheGroundUnderAFloatingBox) {
    FrameSetup setup = plainSetup({7, 6, 0}, {0, 0, 0});
    setup.light.direction = {0.05f, -1, 0.02f};
    setup.shadows.enabled = true;
    setup.shadows.focus = {0, 0, 0};
    setup.shadows.radius = 10;
    const MeshId ground = renderer_->createMesh(makePlane({60, 60}));
    const MeshId box = renderer_->createMesh(makeBox({1.5f, 0.4f, 1.5f}));
    const MaterialId grass = lit({0.8f, 0.8f, 0.8f, 1});
    const std::vector<DrawItem> scene = {
        {ground, grass}, {box, lit({1, 0, 0, 1}), glm::translate(glm::mat4(1), {0, 2, 0})}};

    const glm::ivec2 under = project(setup, {-0.1f, 0, 0});
    const glm::ivec2 open = project(setup, {-0.1f, 0, 3});
    RgbImage shadowed = drawFrame(setup, scene);
    EXPECT_LT(pixel(shadowed, under.x, under.y).g * 10, pixel(shadowed, open.x, open.y).g * 7);

    setup.shadows.enabled = false;
    RgbImage plain = drawFrame(setup, scene);
    EXPECT_LE(difference(pixel(plain, under.x, under.y), pixel(plain, open.x, open.y)), 2);
}

TEST_F(SceneRenderTest, BlobShadowDarkensItsCentreOnly) {
    const FrameSetup setup = plainSetup({0, 8, -6}, {0, 0, 0});
    const MeshId ground = renderer_->createMesh(makePlane({60, 60}));
    const MaterialId grass = unlit({0.8f, 0.8f, 0.8f, 1});
    renderer_->beginFrame(setup);
    renderer_->submit({ground, grass});
    renderer_->submitBlobShadow({{0, 0, 0}, {1.5f, 0.8f}, 0.0f, 0.8f});
    renderer_->endFrame();
    const RgbImage image = renderer_->readScreen();

    const int ground8 = 204;  // 0.8 * 255
    const glm::ivec2 centre = project(setup, {0, 0, 0});
    const glm::ivec2 alongLong = project(setup, {1.2f, 0, 0});   // inside the long axis
    const glm::ivec2 alongShort = project(setup, {0, 0, 1.2f});  // outside the short axis
    EXPECT_LT(pixel(image, centre.x, centre.y).g, ground8 * 4 / 10);
    EXPECT_LT(pixel(image, alongLong.x, alongLong.y).g, ground8 - 5);
    EXPECT_NEAR(pixel(image, alongShort.x, alongShort.y).g, ground8, 1);
}

// The fog grows with the depth in front of the camera, so a wall square to the view is fogged
// alike at the middle of the screen and at its edge (where the eye distance is a quarter more);
// fog turned off leaves the colour as it is.
TEST_F(SceneRenderTest, FogFollowsTheDepthInFrontOfTheCamera) {
    FrameSetup setup = plainSetup({0, 0, 0}, {0, 0, 1});
    setup.camera.farClip = 1000;
    setup.fog = {true, {0, 0, 1}, 10, 50, 0.8f};
    const MeshId wall = renderer_->createMesh(makeBox({800, 800, 0.01f}));
    const MaterialId red = unlit({1, 0, 0, 1});
    struct Case {
        float depth;
        float fog;
    } cases[] = {{5, 0}, {10, 0}, {30, 0.4f}, {50, 0.8f}, {300, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const RgbImage image =
            drawFrame(setup, {{wall, red, glm::translate(glm::mat4(1), {0, 0, c.depth})}});
        const glm::ivec3 expected(int(std::lround(255 * (1 - c.fog))), 0,
                                  int(std::lround(255 * c.fog)));
        EXPECT_LE(difference(pixel(image, kWidth / 2, kHeight / 2), expected), 2);
        EXPECT_LE(difference(pixel(image, 1, 1), expected), 2);
        EXPECT_LE(difference(pixel(image, kWidth - 2, kHeight / 2), expected), 2);
    }
    setup.fog.enabled = false;
    const RgbImage clear =
        drawFrame(setup, {{wall, red, glm::translate(glm::mat4(1), {0, 0, 300})}});
    EXPECT_EQ(pixel(clear, kWidth / 2, kHeight / 2), glm::ivec3(255, 0, 0));
}

// A draw wholly nearer than the fog's start skips the fog in its pixels; one whose middle is
// nearer but whose far end is not must still be fogged there.
TEST_F(SceneRenderTest, ALongBoxReachingIntoTheFogIsFoggedAtItsFarEnd) {
    FrameSetup setup = plainSetup({0, 3, 0}, {0, 0, 12});
    setup.camera.farClip = 1000;
    setup.fog = {true, {0, 0, 1}, 10, 20, 1.0f};
    const MaterialId red = unlit({1, 0, 0, 1});
    // 12 m long, from 3 m to 15 m ahead: its centre is before the fog's start, its far end half
    // way into the fog.
    const MeshId rail = renderer_->createMesh(makeBox({1, 0.2f, 12}));
    const MeshId block = renderer_->createMesh(makeBox({1, 1, 1}));
    const RgbImage image =
        drawFrame(setup, {{rail, red, glm::translate(glm::mat4(1), {0, 0, 9})},
                          {block, red, glm::translate(glm::mat4(1), {-2, 0.5f, 5})}});
    const glm::ivec2 farEnd = project(setup, {0, 0.1f, 14.5f});
    const glm::ivec3 far = pixel(image, farEnd.x, farEnd.y);
    EXPECT_GT(far.b, 80) << "fogged at 14.5 m";
    EXPECT_LT(far.r, 175);
    const glm::ivec2 nearBlock = project(setup, {-2, 0.5f, 4.5f});
    EXPECT_EQ(pixel(image, nearBlock.x, nearBlock.y), glm::ivec3(255, 0, 0)) << "no fog at 5 m";
}

// A blob is drawn only where it can be seen: in view, larger than a pixel and not lost in the
// fog; one in thin fog fades as the ground under it does.
TEST_F(SceneRenderTest, BlobShadowsOutOfSightAreLeftOutAndFogFadesThem) {
    FrameSetup setup = plainSetup({0, 8, -6}, {0, 0, 0});
    setup.camera.farClip = 1000;
    const MeshId ground = renderer_->createMesh(makePlane({2000, 2000}));
    const MaterialId grey = unlit({0.8f, 0.8f, 0.8f, 1});
    auto blobTriangles = [&](const FrameSetup& s, const BlobShadow& blob) {
        renderer_->beginFrame(s);
        renderer_->submit({ground, grey});
        const int groundOnly = renderer_->endFrame().triangles;
        renderer_->beginFrame(s);
        renderer_->submit({ground, grey});
        renderer_->submitBlobShadow(blob);
        return renderer_->endFrame().triangles - groundOnly;
    };
    FrameSetup level = plainSetup({0, 2, -10}, {0, 0, 40});  // looks over the ground
    level.camera.farClip = 1000;
    FrameSetup dense = level;
    dense.fog = {true, {1, 1, 1}, 20, 40, 1.0f};
    struct Case {
        const char* name;
        const FrameSetup* setup;
        BlobShadow blob;
        bool drawn;
    } cases[] = {
        {"in view", &setup, {{0, 0, 0}, {1, 1}, 0, 0.8f}, true},
        {"behind the camera", &setup, {{0, 0, -20}, {1, 1}, 0, 0.8f}, false},
        {"off to the side", &setup, {{60, 0, 0}, {1, 1}, 0, 0.8f}, false},
        {"smaller than a pixel", &level, {{0, 0, 300}, {0.05f, 0.05f}, 0, 0.8f}, false},
        {"large and far", &level, {{0, 0, 300}, {8, 8}, 0, 0.8f}, true},
        {"past the end of full fog", &dense, {{0, 0, 60}, {8, 8}, 0, 0.8f}, false},
        {"inside the fog's start", &dense, {{0, 0, 10}, {1, 1}, 0, 0.8f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blobTriangles(*c.setup, c.blob) > 0, c.drawn);
    }

    // Half the fog everywhere past one metre: the ground is halfway to white, and the blob's
    // centre darkens it by half its strength.
    FrameSetup thin = setup;
    thin.fog = {true, {1, 1, 1}, 0, 1, 0.5f};
    renderer_->beginFrame(thin);
    renderer_->submit({ground, grey});
    renderer_->submitBlobShadow({{0, 0, 0}, {1.5f, 1.5f}, 0.0f, 0.8f});
    renderer_->endFrame();
    const glm::ivec2 centre = project(thin, {0, 0, 0});
    EXPECT_NEAR(pixel(renderer_->readScreen(), centre.x, centre.y).g, 0.9 * (1 - 0.8 * 0.5) * 255,
                3);
}

TEST_F(SceneRenderTest, StaticBatchPartsOutOfViewAreCulled) {
    const FrameSetup setup = plainSetup({0, 0, 0}, {0, 0, 1});
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId red = unlit({1, 0, 0, 1});
    const StaticItem items[] = {{box, red, glm::translate(glm::mat4(1), {0, 0, 5})},
                                {box, red, glm::translate(glm::mat4(1), {0, 0, -50})},
                                {box, red, glm::translate(glm::mat4(1), {0, 0, -51})}};
    const StaticBatchId batch = renderer_->createStaticBatch(items);
    renderer_->beginFrame(setup);
    renderer_->submitStatic(batch);
    const FrameStats stats = renderer_->endFrame();
    // The two boxes behind the camera share a cell; that cell is skipped as a whole.
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.culled, 1);
    EXPECT_EQ(stats.triangles, 12);
    EXPECT_EQ(pixel(renderer_->readScreen(), 80, 60), glm::ivec3(255, 0, 0));
}

TEST_F(SceneRenderTest, ObjectsOutsideTheViewAreCulledNotDrawn) {
    const FrameSetup setup = plainSetup({0, 0, 0}, {0, 0, 1});
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId red = unlit({1, 0, 0, 1});
    FrameStats stats;
    drawFrame(setup,
              {{box, red, glm::translate(glm::mat4(1), {0, 0, 5})},
               {box, red, glm::translate(glm::mat4(1), {0, 0, -5})},     // behind
               {box, red, glm::translate(glm::mat4(1), {0, 0, 2000})}},  // past the far plane
              &stats);
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.culled, 2);
}

TEST_F(SceneRenderTest, TransparentAndDoubleSidedMaterials) {
    const FrameSetup setup = plainSetup({0, 0, -5}, {0, 0, 0});
    const MeshId plane = renderer_->createMesh(makePlane({4, 4}));
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    // A plane facing away from the camera (its +y turned to +z): only a double-sided material
    // shows it.
    const glm::mat4 facingAway = glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0});
    Material flag;
    flag.baseColour = {0, 1, 0, 1};
    flag.lit = false;
    const MaterialId oneSided = renderer_->createMaterial(flag);
    flag.doubleSided = true;
    const MaterialId twoSided = renderer_->createMaterial(flag);
    EXPECT_EQ(pixel(drawFrame(setup, {{plane, oneSided, facingAway}}), 80, 60), glm::ivec3(0));
    EXPECT_EQ(pixel(drawFrame(setup, {{plane, twoSided, facingAway}}), 80, 60),
              glm::ivec3(0, 255, 0));
    // Lit from the camera's side, the back of a double-sided plane is lit like a front.
    FrameSetup litSetup = setup;
    litSetup.light.direction = {0, 0, 1};
    flag.lit = true;
    const MaterialId litTwoSided = renderer_->createMaterial(flag);
    const int backLit = pixel(drawFrame(litSetup, {{plane, litTwoSided, facingAway}}), 80, 60).g;
    const int frontLit =
        pixel(drawFrame(litSetup, {{plane, litTwoSided,
                                    glm::rotate(glm::mat4(1), glm::radians(-90.0f), {1, 0, 0})}}),
              80, 60)
            .g;
    EXPECT_EQ(backLit, frontLit);
    EXPECT_GT(backLit, 200);

    Material glass;
    glass.baseColour = {0, 0, 1, 0.5f};
    glass.lit = false;
    glass.transparent = true;
    const MaterialId blue = renderer_->createMaterial(glass);
    // Submitted before the red box behind it, it is still drawn after it and blends over it.
    const RgbImage image =
        drawFrame(setup, {{box, blue, glm::translate(glm::mat4(1), {0, 0, -1})},
                          {box, unlit({1, 0, 0, 1}), glm::translate(glm::mat4(1), {0, 0, 1})}});
    EXPECT_LE(difference(pixel(image, 80, 60), {128, 0, 128}), 2);
}

TEST_F(SceneRenderTest, TexturedMaterialSamplesItsImage) {
    const FrameSetup setup = plainSetup({0, 0, -3}, {0, 0, 0});
    RgbaImage checker{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    TextureOptions crisp;
    crisp.smooth = false;
    crisp.mipmaps = false;
    std::string error;
    Material m;
    m.lit = false;
    m.texture = renderer_->createTexture(checker, crisp, &error);
    ASSERT_TRUE(m.texture.valid()) << error;
    const MeshId box = renderer_->createMesh(makeBox({2, 2, 2}));
    const RgbImage image = drawFrame(setup, {{box, renderer_->createMaterial(m)}});
    // The face towards the camera shows the image the right way round: first column on the left.
    EXPECT_EQ(pixel(image, 70, 60), glm::ivec3(255, 0, 0));
    EXPECT_EQ(pixel(image, 90, 60), glm::ivec3(0, 0, 255));
}

TEST_F(SceneRenderTest, SkyPresetsAreDistinctAndMountainsRiseAboveTheHorizon) {
    ASSERT_EQ(skyPresetNames().size(), 4u);
    EXPECT_FALSE(skyPreset("night_storm"));
    FrameSetup setup = plainSetup({0, 1, 0}, {0, 1.15f, 1});
    setup.drawSky = true;
    std::vector<RgbImage> shots;
    for (std::string_view name : skyPresetNames()) {
        auto sky = skyPreset(name);
        ASSERT_TRUE(sky) << name;
        setup.sky = *sky;
        shots.push_back(drawFrame(setup, {}));
    }
    auto meanDistance = [&](const RgbImage& a, const RgbImage& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        return sum / double(a.pixels.size());
    };
    for (std::size_t i = 0; i < shots.size(); ++i)
        for (std::size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(meanDistance(shots[i], shots[j]), 8.0)
                << skyPresetNames()[i] << " vs " << skyPresetNames()[j];

    // Taking the mountains away changes the band just above the horizon, not the zenith.
    setup.sky = *skyPreset("mountain");
    setup.camera.world = lookAtWorld({0, 1, 0}, {0, 1.05f, 1});
    const RgbImage with = drawFrame(setup, {});
    setup.sky.mountainHeight = 0;
    const RgbImage without = drawFrame(setup, {});
    const int horizonRow = project(setup, {0, 1, 1000}).y;
    ASSERT_GT(horizonRow, 10);
    int changed = 0;
    for (int x = 0; x < kWidth; ++x)
        if (difference(pixel(with, x, horizonRow - 3), pixel(without, x, horizonRow - 3)) > 8)
            ++changed;
    EXPECT_GT(changed, kWidth / 4);
    EXPECT_LE(difference(pixel(with, 80, 0), pixel(without, 80, 0)), 1);
}

TEST_F(SceneRenderTest, ReadbackIsTopDownRgbOfTheScreenSize) {
    renderer_->beginFrame(plainSetup());
    renderer_->drawRect({.position = {0, 0}, .size = {float(kWidth), 10}});
    renderer_->endFrame();
    const RgbImage image = renderer_->readScreen();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    ASSERT_EQ(image.pixels.size(), std::size_t(kWidth) * kHeight * 3);
    for (int x : {0, kWidth / 2, kWidth - 1}) {
        EXPECT_EQ(pixel(image, x, 0), glm::ivec3(255));
        EXPECT_EQ(pixel(image, x, 9), glm::ivec3(255));
        EXPECT_EQ(pixel(image, x, 10), glm::ivec3(0));
        EXPECT_EQ(pixel(image, x, kHeight - 1), glm::ivec3(0));
    }
}

TEST_F(SceneRenderTest, BadHandlesAndBadResourcesAreSkippedWithAWarning) {
    const MeshId box = renderer_->createMesh(makeBox({1, 1, 1}));
    const MaterialId red = unlit({1, 0, 0, 1});
    renderer_->destroyMesh(box);
    const MeshId stale = box;
    const MeshId again = renderer_->createMesh(makeBox({1, 1, 1}));  // may reuse the slot
    EXPECT_NE(stale, again);

    FrameStats stats;
    const RgbImage image = drawFrame(
        plainSetup(), {{stale, red}, {MeshId{12345}, red}, {again, MaterialId{}}}, &stats);
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(pixel(image, 80, 60), glm::ivec3(0));
    EXPECT_FALSE(warnings_.empty());

    const StaticItem items[] = {{stale, red}, {again, red}};
    const StaticBatchId batch = renderer_->createStaticBatch(items);
    renderer_->beginFrame(plainSetup());
    renderer_->submitStatic(batch);
    renderer_->submitStatic(StaticBatchId{999});
    EXPECT_EQ(renderer_->endFrame().drawCalls, 1) << "the good item of the batch still draws";

    std::string error;
    EXPECT_FALSE(renderer_->createTexture(RgbaImage{}, {}, &error).valid());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(renderer_->createTexture(RgbaImage{4, 4, {1, 2, 3}}, {}, &error).valid());
    error.clear();
    EXPECT_FALSE(renderer_->loadTexture("/nonexistent/grass.png", {}, &error).valid());
    EXPECT_NE(error.find("/nonexistent/grass.png"), std::string::npos);

    // A mesh with an index past its vertices uploads what is valid.
    MeshData broken = makeBox({1, 1, 1});
    broken.indices.push_back(9999);
    broken.indices.push_back(0);
    broken.indices.push_back(1);
    const MeshId partial = renderer_->createMesh(broken);
    FrameStats partialStats;
    drawFrame(plainSetup(), {{partial, red}}, &partialStats);
    EXPECT_EQ(partialStats.triangles, 12);

    // Calls outside a frame are ignored, not fatal.
    renderer_->submit({again, red});
    renderer_->drawRect({.position = {0, 0}, .size = {10, 10}});
    EXPECT_EQ(renderer_->endFrame().drawCalls, 0);
}

}  // namespace
}  // namespace cr::render::testing
