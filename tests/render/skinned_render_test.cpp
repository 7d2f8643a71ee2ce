// Skinned visuals end to end: a clip poses a bone, the visual's palette carries the bone's
// vertices, and the vertex shader draws them there, with and without the shadow map; a damaged
// mesh file is reported and drawn as nothing.
#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/anim/clip_player.h"
#include "platform/render/file_bytes.h"
#include "platform/render/skinned_mesh_file.h"
#include "platform/render/skinned_mesh_visual.h"
#include "world_fixture.h"

namespace cr::testing {
namespace {

class SkinnedRenderTest : public WorldRenderTest {
  protected:
    void SetUp() override {
        WorldRenderTest::SetUp();
        // A 1.2 m square at (0, 1, 0) facing the camera, all of it on bone "Lift".
        render::SkinnedMeshData m;
        m.skeleton.bones = {{"Root", -1, {{0, 0, 0}}}, {"Lift", 0, {{0, 1, 0}}}};
        m.skeleton.finish();
        for (glm::vec2 c : {glm::vec2(-0.6f, 0.4f), glm::vec2(-0.6f, 1.6f), glm::vec2(0.6f, 1.6f),
                            glm::vec2(0.6f, 0.4f)}) {
            render::SkinnedVertex v;
            v.position = {c.x, c.y, 0};
            v.normal = {0, 0, -1};
            v.bones = {1, 0, 0, 0};
            m.vertices.push_back(v);
        }
        // Clockwise seen from the camera at -z.
        m.indices = {0, 1, 2, 0, 2, 3};
        const auto bytes = render::writeSkinnedMesh(m);
        std::filesystem::create_directories(content_ / "meshes");
        std::string error;
        ASSERT_TRUE(
            render::writeFileBytes((content_ / "meshes/panel.skin").string(), bytes, &error))
            << error;
        writeText(content_ / "meshes/broken.skin", "CRSKIN1 and then rubbish");
        writeText(content_ / "anims/panel.json", R"({"clips": [
          {"name": "Rest", "length": 1, "tracks": [
            {"target": "Body/Lift", "position": [{"t": 0, "value": [0, 1, 0]}]}]},
          {"name": "Aside", "length": 1, "tracks": [
            {"target": "Body/Lift", "position": [{"t": 0, "value": [2, 1, 0]}]}]}]})");
        registerAnimationAssets(content_);
    }

    SkinnedMeshVisual& panel(const std::string& mesh = "panel") {
        camera({0, 1, -8}, {0, 1, 0});
        world().skyMaterial() = "blue";
        Entity& holder = world().create("Panel");
        Entity& body = world().create("Body", &holder);
        auto& v = body.add<SkinnedMeshVisual>();
        v.mesh.name = mesh;
        v.material.name = "red";
        player = &holder.add<ClipPlayer>();
        player->clips.name = "panel";
        player->autoPlay = "Rest";
        installAnimation(world());
        return v;
    }

    ClipPlayer* player = nullptr;
};

TEST_F(SkinnedRenderTest, AClipMovesTheBoneAndTheShaderDrawsItThere) {
    for (int shadowMap : {0, 1024}) {
        if (shadowMap > 0) restart({shadowMap});  // the skinned shadow pass too
        SkinnedMeshVisual& v = panel();
        const glm::ivec2 home = project({0, 1, 0}), aside = project({2, 1, 0});
        render::RgbImage image = frame();
        EXPECT_EQ(pixel(image, home.x, home.y), kBoxRed) << "rest pose, map " << shadowMap;
        EXPECT_NE(pixel(image, aside.x, aside.y), kBoxRed);
        EXPECT_GE(rs_->lastStats().triangles, 2);

        player->play("Aside");
        for (int i = 0; i < 20; ++i)  // past the cross-fade
            frame();
        image = frame();
        EXPECT_NE(pixel(image, home.x, home.y), kBoxRed) << "moved away, map " << shadowMap;
        EXPECT_EQ(pixel(image, aside.x, aside.y), kBoxRed) << "drawn where the bone went";
        ASSERT_EQ(v.pose().size(), 2u);
        EXPECT_EQ(v.pose()[1].position, glm::vec3(2, 1, 0));
        EXPECT_EQ(logLines("warning"), 0);
    }
}

TEST_F(SkinnedRenderTest, ADamagedMeshFileIsReportedAndDrawsNothing) {
    SkinnedMeshVisual& v = panel("broken");
    const glm::ivec2 home = project({0, 1, 0});
    const render::RgbImage image = frame();
    EXPECT_NE(pixel(image, home.x, home.y), kBoxRed);
    EXPECT_EQ(v.skeleton(), nullptr);
    EXPECT_TRUE(v.bonePalette().empty());
    EXPECT_EQ(logLines("broken.skin: not a skinned mesh file"), 1);
}

}  // namespace
}  // namespace cr::testing
