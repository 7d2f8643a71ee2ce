// The RenderSystem through World frames: a known scene's pixels, what is and is not drawn, sky
// and light from the scene, static batches, broken assets, and the display closing first.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/scene_light.h"
#include "world_fixture.h"

namespace cr::testing {
namespace {

TEST_F(WorldRenderTest, AKnownSceneDrawsItsSkyGroundAndBox) {
    knownScene();
    const render::RgbImage image = frame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_LE(difference(pixel(image, kWidth / 2, 0), kSkyBlue), 3) << "sky at the top";
    EXPECT_LE(difference(pixel(image, kWidth / 2, kHeight - 1), kGroundGreen), 2)
        << "ground at the bottom";
    EXPECT_EQ(pixel(image, kWidth / 2, kHeight / 2), kBoxRed) << "box at the centre";
    EXPECT_EQ(logLines("warning"), 0);
}

TEST_F(WorldRenderTest, OnlyLiveVisualsOfActiveObjectsAreDrawn) {
    Entity& box = knownScene();
    MeshVisual& visual = *box.component<MeshVisual>();
    struct Case {
        const char* what;
        void (*off)(Entity&, MeshVisual&);
        void (*on)(Entity&, MeshVisual&);
    };
    const Case cases[] = {
        {"object deactivated", [](Entity& e, MeshVisual&) { e.setActive(false); },
         [](Entity& e, MeshVisual&) { e.setActive(true); }},
        {"component disabled", [](Entity&, MeshVisual& v) { v.setEnabled(false); },
         [](Entity&, MeshVisual& v) { v.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        c.off(box, visual);
        EXPECT_NE(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed) << c.what;
        c.on(box, visual);
        EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed) << c.what << ", back on";
    }
    world().destroy(box);
    frame();  // removed at the end of this frame
    EXPECT_NE(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed) << "object destroyed";
}

// Draws a yellow square in the top-left corner as a later system would draw its overlay.
class CornerOverlay : public WorldSystem {
  public:
    void render(World& world) override {
        RenderSystem* rs = world.system<RenderSystem>();
        render::OverlayRect rect;
        rect.position = {10, 10};
        rect.size = {20, 20};
        rect.colour = {1, 1, 0, 1};
        rs->renderer().drawRect(rect);
        seenSize = rs->drawableSize();
    }
    glm::ivec2 seenSize{0};
};

TEST_F(WorldRenderTest, WithoutAMainCameraOnlyTheClearColourAndLaterOverlaysShow) {
    knownScene();
    auto& overlay = world().addSystem(std::make_unique<CornerOverlay>());
    Entity* first = world().mainCamera().get();
    ASSERT_NE(first, nullptr);
    // A second main camera takes the slot; switching it off hands the slot back.
    Entity& second = camera({0, 20, -8}, {0, 0, 0});
    EXPECT_EQ(world().mainCamera().get(), &second);
    second.component<ViewCamera>()->setEnabled(false);
    EXPECT_EQ(world().mainCamera().get(), first);

    first->component<ViewCamera>()->setEnabled(false);
    EXPECT_TRUE(world().mainCamera().empty());
    const render::RgbImage image = frame();
    EXPECT_EQ(pixel(image, kWidth / 2, kHeight / 2), glm::ivec3(0, 0, 0)) << "no box, no sky";
    EXPECT_EQ(pixel(image, kWidth / 2, 1), glm::ivec3(0, 0, 0));
    EXPECT_EQ(pixel(image, 20, 20), glm::ivec3(255, 255, 0)) << "the overlay is drawn";
    EXPECT_EQ(overlay.seenSize, glm::ivec2(kWidth, kHeight));

    first->component<ViewCamera>()->setEnabled(true);
    EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed);
}

TEST_F(WorldRenderTest, TheSkyIsTheWorldsSkyAssetOrTheDefault) {
    knownScene();
    auto top = [this](const std::string& sky) {
        world().skyMaterial() = sky;
        return pixel(frame(), kWidth / 2, 0);
    };
    EXPECT_LE(difference(top("blue"), kSkyBlue), 3);
    EXPECT_LE(difference(top("orange"), {230, 128, 26}), 3);
    const glm::ivec3 byDefault = top("");
    EXPECT_GT(difference(byDefault, kSkyBlue), 10);
    EXPECT_GT(difference(byDefault, {0, 0, 0}), 50) << "a sky, not the clear colour";
    // The default sky's clouds drift a little from frame to frame.
    EXPECT_LE(difference(top("no_such_sky"), byDefault), 6);
    EXPECT_LE(difference(top("no_such_sky"), byDefault), 6);
    EXPECT_EQ(logLines("sky \"no_such_sky\""), 1) << "reported once";
}

TEST_F(WorldRenderTest, TheSceneLightLightsLitMaterialsAndFogsFarOnes) {
    knownScene().component<MeshVisual>()->material.name = "white_lit";
    SceneLight& light = world().create("Sun").add<SceneLight>();
    light.direction = {0, 0, 1};  // from behind the camera onto the box's near face
    light.ambient = {0, 0, 0};
    light.fogStart = 1000;
    light.fogEnd = 1001;

    light.color = {1, 0, 0};
    EXPECT_LE(difference(pixel(frame(), kWidth / 2, kHeight / 2), {255, 0, 0}), 1);
    light.color = {0, 1, 0};
    EXPECT_LE(difference(pixel(frame(), kWidth / 2, kHeight / 2), {0, 255, 0}), 1);
    // The box is 7.5 m away: fog from 0.5 m to 1 m covers it with 85% fog colour.
    light.fogColor = {0, 0, 1};
    light.fogStart = 0.5f;
    light.fogEnd = 1.0f;
    EXPECT_LE(difference(pixel(frame(), kWidth / 2, kHeight / 2), {0, 38, 217}), 2);
}

TEST_F(WorldRenderTest, AColourOverrideReplacesTheMaterialsColour) {
    MeshVisual& box = *knownScene().component<MeshVisual>();
    box.color = {0, 0, 1, 1};
    EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), glm::ivec3(0, 0, 255));
    box.color = {0, 0, 0, 0};
    EXPECT_EQ(pixel(frame(), kWidth / 2, kHeight / 2), kBoxRed) << "all zero keeps the material";
}

// A course under an inactive parent, as a level keeps its courses until it sets one up.
TEST_F(WorldRenderTest, StaticBatchesAreRebuiltWhenACourseIsActivated) {
    knownScene().setActive(false);
    world().findByName("Ground")->component<MeshVisual>()->isStatic = true;
    Entity& course = world().create("Course");
    course.setActive(false);
    Entity& rail = world().create("Rail", &course);
    rail.setPosition({0, 0.3f, -3});
    rail.setLocalScale({3, 0.3f, 0.3f});
    visual(rail, "box", "red").isStatic = true;
    const glm::ivec2 at = project({0, 0.3f, -3.15f});

    render::RgbImage image = frame();
    EXPECT_EQ(rs_->staticBuilds(), 1);
    EXPECT_LE(difference(pixel(image, at.x, at.y), kGroundGreen), 2);
    frame();
    EXPECT_EQ(rs_->staticBuilds(), 1) << "nothing changed: the batch stands";

    course.setActive(true);
    image = frame();
    EXPECT_EQ(rs_->staticBuilds(), 2);
    EXPECT_EQ(pixel(image, at.x, at.y), kBoxRed);

    course.setActive(false);
    image = frame();
    EXPECT_EQ(rs_->staticBuilds(), 3);
    EXPECT_LE(difference(pixel(image, at.x, at.y), kGroundGreen), 2);
}

TEST_F(WorldRenderTest, StaticVisualsShareDrawsWhereDynamicOnesDrawEach) {
    camera({0, 1.5f, -8}, {0, 1, 0});
    std::vector<MeshVisual*> boxes;
    for (int i = 0; i < 12; ++i) {
        Entity& e = world().create("Post" + std::to_string(i));
        // All in one ground cell of the batch (cells are 32 m squares from the origin).
        e.setPosition({0.5f + 0.8f * float(i % 4), 0.5f + float(i / 4), 0});
        e.setLocalScale(glm::vec3(0.3f));
        boxes.push_back(&visual(e, "box", "red"));
    }
    frame();
    const int dynamicDraws = rs_->lastStats().drawCalls;
    for (MeshVisual* v : boxes)
        v->isStatic = true;
    frame();
    const int staticDraws = rs_->lastStats().drawCalls;
    EXPECT_EQ(dynamicDraws - staticDraws, 11) << "12 draws became one";
}

// A visual with a far version is drawn as that version (or not at all) once it is its
// farDistance from the camera, whether it is part of the static batch or drawn on its own.
TEST_F(WorldRenderTest, AFarVersionTakesOverAtItsDistanceStaticOrNot) {
    Entity& cam = camera({0, 1, -10}, {0, 1, 0});
    Entity& e = world().create("Tree");
    e.setPosition({0, 1, 0});
    MeshVisual& v = visual(e, "sphere", "red");
    auto trianglesOf = [&](const char* mesh) {
        v.mesh.name = mesh;
        v.farDistance = 0;
        frame();
        const int with = rs_->lastStats().triangles;
        e.setActive(false);
        frame();
        e.setActive(true);
        return with - rs_->lastStats().triangles;
    };
    const int sphere = trianglesOf("sphere"), box = trianglesOf("box");
    ASSERT_GT(sphere, box);
    v.mesh.name = "sphere";
    struct Case {
        float eyeDistance;
        const char* farMesh;
        int expected;
    };
    // The sphere's own bounding sphere reaches 0.5 m towards the camera.
    const Case cases[] = {{10, "box", sphere}, {25, "box", box}, {25, "", 0}, {19.5f, "", sphere}};
    for (bool isStatic : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(isStatic ? "static" : "dynamic") + ", camera at " +
                         std::to_string(c.eyeDistance) + " m, far mesh \"" + c.farMesh + "\"");
            v.isStatic = isStatic;
            cam.setPosition({0, 1, -c.eyeDistance});
            v.farDistance = 0;
            e.setActive(false);
            frame();
            const int without = rs_->lastStats().triangles;
            e.setActive(true);
            v.farMesh.name = c.farMesh;
            v.farDistance = 20;
            frame();
            EXPECT_EQ(rs_->lastStats().triangles - without, c.expected);
        }
    }
    EXPECT_EQ(logLines("warning"), 0);
}

// Static visuals of one part of the batch that turn at different distances: the part stays one
// draw, and each item turns at its own distance.
TEST_F(WorldRenderTest, StaticVisualsTurningAtDifferentDistancesShareOneDraw) {
    Entity& cam = camera({0, 1, -10}, {0, 1, 0});
    Entity& a = world().create("A");
    Entity& b = world().create("B");
    a.setPosition({0.5f, 1, 0});  // one ground cell (cells are 32 m squares from the origin)
    b.setPosition({1.6f, 1, 0});
    MeshVisual& va = visual(a, "sphere", "red");
    MeshVisual& vb = visual(b, "sphere", "red");
    va.isStatic = vb.isStatic = true;
    va.farMesh.name = "box";
    va.farDistance = 20;
    vb.farDistance = 40;  // no far mesh: nothing from there on
    a.setActive(false);
    b.setActive(false);
    frame();
    const render::FrameStats empty = rs_->lastStats();
    a.setActive(true);
    b.setActive(true);
    struct Case {
        float eyeDistance;
        int spheres, boxes;
    };
    const Case cases[] = {{10, 2, 0}, {30, 1, 1}, {50, 0, 1}};
    frame();
    const int sphere = (rs_->lastStats().triangles - empty.triangles) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("camera at " + std::to_string(c.eyeDistance) + " m");
        cam.setPosition({0, 1, -c.eyeDistance});
        frame();
        EXPECT_EQ(rs_->lastStats().triangles - empty.triangles, c.spheres * sphere + c.boxes * 12);
        EXPECT_EQ(rs_->lastStats().drawCalls - empty.drawCalls, 1);
    }
}

// Colours are baked into the batch: static visuals of one material in one cell are one draw
// whatever their colours, and each still shows its own colour in place of the material's.
TEST_F(WorldRenderTest, StaticVisualsInManyColoursShareOneDrawAndKeepTheirColours) {
    knownScene().setActive(false);
    camera({2, 1, -8}, {2, 1, 0});
    const glm::vec4 colours[] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 0}};
    std::vector<MeshVisual*> boxes;
    for (int i = 0; i < 4; ++i) {
        Entity& e = world().create("Post" + std::to_string(i));
        e.setPosition({0.5f + float(i), 1, 0});  // all in one ground cell of the batch
        e.setLocalScale(glm::vec3(0.6f));
        MeshVisual& v = visual(e, "box", "red");  // unlit, so pixels are the colours exactly
        v.color = colours[i];                     // the last one none: the material's red
        boxes.push_back(&v);
    }
    frame();
    const int dynamicDraws = rs_->lastStats().drawCalls;
    for (MeshVisual* v : boxes)
        v->isStatic = true;
    const render::RgbImage image = frame();
    EXPECT_EQ(dynamicDraws - rs_->lastStats().drawCalls, 2)
        << "three colours in one draw, the material's own colour in another";
    const glm::ivec3 expected[] = {{0, 0, 255}, {0, 255, 0}, {255, 255, 0}, kBoxRed};
    for (int i = 0; i < 4; ++i) {
        const glm::ivec2 at = project({0.5f + float(i), 1, -0.31f});
        EXPECT_LE(difference(pixel(image, at.x, at.y), expected[i]), 1) << "box " << i;
    }
}

TEST_F(WorldRenderTest, BlobShadowsDarkenTheGroundUnderCasters) {
    camera({0, 1, -6}, {0, 0, 0});
    Entity& ground = world().create("Ground");
    ground.setLocalScale({400, 1, 400});
    visual(ground, "plane", "green");
    Entity& caster = world().create("Caster");
    caster.setPosition({0, 2.5f, 0});  // 2 m above the ground: a half-strength blob
    MeshVisual& v = visual(caster, "box", "red");
    world().skyMaterial() = "blue";

    const glm::ivec3 bare = pixel(frame(), kWidth / 2, kHeight / 2);
    EXPECT_LE(difference(bare, kGroundGreen), 2);
    v.castShadow = true;
    const glm::ivec3 shaded = pixel(frame(), kWidth / 2, kHeight / 2);
    EXPECT_LT(shaded.g, bare.g - 20) << "the ground under the caster is darker";
    caster.setPosition({0, 6, 0});  // too high to leave a blob
    EXPECT_LE(difference(pixel(frame(), kWidth / 2, kHeight / 2), kGroundGreen), 2);
}

// A lying capsule, as a horse's body is, leaves a long blob along its object's heading.
TEST_F(WorldRenderTest, ABlobFollowsItsCastersFootprintAndHeading) {
    camera({0, 8, -6}, {0, 0, 0});
    Entity& ground = world().create("Ground");
    ground.setLocalScale({400, 1, 400});
    visual(ground, "plane", "green");
    Entity& horse = world().create("Horse");
    Entity& body = world().create("Body", &horse);
    body.setLocalPosition({0, 1, 0});
    body.setLocalScale({0.3f, 1.5f, 0.3f});  // 3 m long, 0.3 m thick
    body.setLocalEulerAngles({90, 0, 0});    // lying along the horse's heading
    visual(body, "capsule", "red").castShadow = true;
    // Ground points on the heading and across it, neither hidden behind the body.
    const glm::ivec2 ahead = project({0, 0, -0.9f}), beside = project({-0.9f, 0, 0});

    render::RgbImage image = frame();
    EXPECT_LT(pixel(image, ahead.x, ahead.y).g, kGroundGreen.g - 15) << "under its length";
    EXPECT_LE(difference(pixel(image, beside.x, beside.y), kGroundGreen), 2) << "not beside it";

    horse.setEulerAngles({0, 90, 0});  // turned: the blob turns with it
    image = frame();
    EXPECT_LE(difference(pixel(image, ahead.x, ahead.y), kGroundGreen), 2);
    EXPECT_LT(pixel(image, beside.x, beside.y).g, kGroundGreen.g - 15);
}

TEST_F(WorldRenderTest, BrokenAssetsAreReportedOnceAndTheFrameGoesOn) {
    Entity& box = knownScene();
    box.component<MeshVisual>()->material.name = "broken";
    Entity& ghost = world().create("Ghost");
    visual(ghost, "no_such_mesh", "red");
    render::RgbImage image;
    for (int i = 0; i < 3; ++i)
        image = frame();
    EXPECT_NE(pixel(image, kWidth / 2, kHeight / 2), kBoxRed) << "drawn in the plain default";
    EXPECT_NE(pixel(image, kWidth / 2, kHeight / 2), kSkyBlue) << "but drawn";
    EXPECT_EQ(logLines("material \"broken\""), 1);
    EXPECT_EQ(logLines("mesh \"no_such_mesh\""), 1);
}

TEST_F(WorldRenderTest, WithAShadowMapCastersShadeTheGroundBesideThem) {
    RenderSettings settings;
    settings.shadowMapSize = 512;
    restart(settings);
    EXPECT_EQ(&installRenderer(world(), *display_), rs_) << "one per world";
    camera({0, 6, -8}, {0, 0, 0});
    Entity& ground = world().create("Ground");
    ground.setLocalScale({100, 1, 100});
    visual(ground, "plane", "white_lit");
    Entity& post = world().create("Post");
    post.setPosition({0, 1, 0});
    post.setLocalScale({0.5f, 2, 0.5f});
    visual(post, "box", "white_lit");
    SceneLight& sun = world().create("Sun").add<SceneLight>();
    sun.direction = {1, -1, 0};  // a low sun from -x: the post's shadow lies along +x
    sun.ambient = {0.2f, 0.2f, 0.2f};
    const glm::ivec2 shade = project({1.2f, 0, 0});
    const glm::ivec2 open = project({-1.2f, 0, 0});

    const render::RgbImage image = frame();
    EXPECT_LT(pixel(image, shade.x, shade.y).g, pixel(image, open.x, open.y).g - 40)
        << "the ground in the post's shadow is darker than on its sunny side";
}

TEST_F(WorldRenderTest, TheDisplayMayCloseBeforeTheWorld) {
    knownScene();
    frame();
    display_.reset();  // the app's order: its display goes before its world
    EXPECT_EQ(rs_->drawableSize(), glm::ivec2(0, 0));
    EXPECT_FALSE(rs_->font("DejaVuSans").valid());
    world().runFrame(1.0 / 60.0);  // draws nothing, touches no GL
    render::RgbImage image;
    std::string error;
    EXPECT_FALSE(readScreen(world(), 0, 0, 1, 1, image, error));
    world_.reset();
}

}  // namespace
}  // namespace cr::testing
