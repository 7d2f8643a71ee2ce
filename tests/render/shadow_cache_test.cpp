// The shadow map keeps what stands still (static batches) in a cache and draws only what moves
// over a copy of it each frame. A frame drawn with the cache must be the frame a fresh renderer
// draws, whatever changed since the cache was made: something moving, the focus, the batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.h"
#include "platform/render/shadow_map.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

TEST(SteadyShadowFocus, StaysPutWithinAStepAndNeverStraysMoreThanHalfOne) {
    const float step = 8.0f;
    const glm::vec3 base = steadyShadowFocus({1.0f, 0.5f, -2.0f}, step);
    EXPECT_EQ(base, glm::vec3(0.0f, 0.5f, 0.0f)) << "height kept, ground snapped";
    for (const glm::vec3 near : {glm::vec3(3.9f, 0.5f, 3.9f), glm::vec3(-3.9f, 0.5f, -3.9f)})
        EXPECT_EQ(steadyShadowFocus(near, step), base) << near.x << " " << near.z;
    EXPECT_NE(steadyShadowFocus({4.1f, 0.5f, 0.0f}, step), base) << "the next cell";
    for (float x = -50.0f; x < 50.0f; x += 0.37f) {
        const glm::vec3 focus(x, 0.0f, -0.6f * x + 3.0f);
        const glm::vec3 snapped = steadyShadowFocus(focus, step);
        EXPECT_LE(std::abs(snapped.x - focus.x), step * 0.5f + 1e-4f);
        EXPECT_LE(std::abs(snapped.z - focus.z), step * 0.5f + 1e-4f);
    }
    EXPECT_EQ(steadyShadowFocus({1.3f, 2.0f, 3.7f}, 0.0f), glm::vec3(1.3f, 2.0f, 3.7f))
        << "no step: the focus as given";
}

class ShadowCacheTest : public RenderFixture {
  protected:
    // A ground, a box on legs that stays (in a static batch) and one that moves (drawn each
    // frame), made in the current renderer.
    struct Scene {
        MeshId ground, box;
        MaterialId grey, red, paint;  // paint: the static box's own
        StaticBatchId batch;
    };

    Scene makeScene(glm::vec3 staticBoxAt) {
        Scene s;
        s.ground = renderer_->createMesh(makePlane({120, 120}));
        s.box = renderer_->createMesh(makeBox({2, 0.4f, 2}));
        Material grey;
        grey.baseColour = {0.8f, 0.8f, 0.8f, 1};
        s.grey = renderer_->createMaterial(grey);
        Material red;
        red.baseColour = {1, 0, 0, 1};
        s.red = renderer_->createMaterial(red);
        s.paint = renderer_->createMaterial(red);
        s.batch = batchWithBoxAt(s, staticBoxAt);
        return s;
    }

    // The static box in its own material, and another that always casts (so the batch still
    // has casters when the first stops casting).
    StaticBatchId batchWithBoxAt(const Scene& s, glm::vec3 at) {
        const StaticItem items[] = {{s.box, s.paint, glm::translate(glm::mat4(1), at)},
                                    {s.box, s.red, glm::translate(glm::mat4(1), {0, 2, 11})}};
        return renderer_->createStaticBatch(items);
    }

    static FrameSetup sunnySetup(glm::vec3 focus) {
        FrameSetup setup = plainSetup({0, 14, -10}, {0, 0, 2});
        setup.light.direction = {0.05f, -1, 0.03f};  // nearly overhead: shadows right below
        setup.shadows.enabled = true;
        setup.shadows.focus = focus;
        setup.shadows.radius = 20;
        return setup;
    }

    RgbImage draw(const Scene& s, StaticBatchId batch, const FrameSetup& setup,
                  glm::vec3 movingBoxAt, FrameStats* stats = nullptr) {
        renderer_->beginFrame(setup);
        renderer_->submit({s.ground, s.grey});
        renderer_->submitStatic(batch);
        renderer_->submit({s.box, s.red, glm::translate(glm::mat4(1), movingBoxAt)});
        const FrameStats frame = renderer_->endFrame();
        if (stats) *stats = frame;
        return renderer_->readScreen();
    }

    void freshRenderer() {
        renderer_.reset();
        std::string error;
        renderer_ = Renderer::create(*display_, {}, &error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->warn = [this](const std::string& m) { warnings_.push_back(m); };
    }

    // Green of the ground under a box floating at `at`, near its front edge, which the camera
    // sees below the box (the nearly overhead sun puts the shadow there).
    int groundUnder(const FrameSetup& setup, const RgbImage& image, glm::vec3 at) {
        const glm::mat4 vp = projectionMatrix(setup.camera, float(kWidth) / float(kHeight)) *
                             viewMatrix(setup.camera);
        const glm::vec4 clip = vp * glm::vec4(at.x, 0.0f, at.z - 0.5f, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return pixel(image, int((ndc.x * 0.5f + 0.5f) * kWidth),
                     int((0.5f - ndc.y * 0.5f) * kHeight))
            .g;
    }
};

TEST_F(ShadowCacheTest, AFrameDrawnOverTheCacheIsTheFrameAFreshRendererDraws) {
    const glm::vec3 staticAt(-4, 2, 2), movedFrom(4, 2, 2), movedTo(4, 2, 7);
    struct Case {
        const char* change;
        glm::vec3 focusAfter;
        bool newBatch;     // the static box in a new batch, further back
        bool stopCasting;  // the static box's material updated to cast no shadow
    };
    const Case cases[] = {
        {"only the moving box moves", {0, 0, 2}, false, false},
        {"the focus moves a little, within a step", {1.5f, 0, 3}, false, false},
        {"the focus moves many steps", {14, 0, 20}, false, false},
        {"the static batch is replaced", {0, 0, 2}, true, false},
        {"the static box's material stops casting", {0, 0, 2}, false, true},
    };
    auto stopCasting = [this](const Scene& s) {
        Material paint;
        paint.baseColour = {1, 0, 0, 1};
        paint.castsShadow = false;
        ASSERT_TRUE(renderer_->updateMaterial(s.paint, paint));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        freshRenderer();
        Scene scene = makeScene(staticAt);
        const glm::vec3 staticAfter = c.newBatch ? glm::vec3(-4, 2, 8) : staticAt;
        FrameStats first, second;
        draw(scene, scene.batch, sunnySetup({0, 0, 2}), movedFrom, &first);
        StaticBatchId batchAfter = scene.batch;
        if (c.newBatch) {
            renderer_->destroyStaticBatch(scene.batch);
            batchAfter = batchWithBoxAt(scene, staticAfter);
        }
        if (c.stopCasting) stopCasting(scene);
        const FrameSetup after = sunnySetup(c.focusAfter);
        const RgbImage cached = draw(scene, batchAfter, after, movedTo, &second);

        freshRenderer();
        scene = makeScene(staticAfter);
        if (c.stopCasting) stopCasting(scene);
        const RgbImage fresh = draw(scene, scene.batch, after, movedTo);

        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                worst = std::max(worst, difference(pixel(cached, x, y), pixel(fresh, x, y)));
        EXPECT_EQ(worst, 0);
        // The picture compared has the shadows where they belong now, and none left behind.
        const int open = groundUnder(after, fresh, {0, 0, -3});
        if (c.stopCasting) {
            EXPECT_GT(groundUnder(after, cached, staticAfter) * 10, open * 9) << "casts no more";
        } else {
            EXPECT_LT(groundUnder(after, cached, staticAfter) * 10, open * 8) << "static box's";
        }
        EXPECT_LT(groundUnder(after, cached, movedTo) * 10, open * 8) << "moving box's shadow";
        EXPECT_GT(groundUnder(after, cached, movedFrom) * 10, open * 9) << "none where it was";
        if (c.newBatch) {
            EXPECT_GT(groundUnder(after, cached, staticAt) * 10, open * 9) << "old batch's";
        }
        // Where nothing that stands still changed, its depth pass was not drawn again.
        if (std::string(c.change) == "only the moving box moves") {
            EXPECT_LT(second.drawCalls, first.drawCalls);
        }
    }
    EXPECT_TRUE(warnings_.empty());
}

}  // namespace
}  // namespace cr::render::testing
