// The render scale: the 3D scene drawn smaller and stretched, the overlay at full size; and the
// governor that lowers the scale while frames run long.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "platform/render/render_scale_governor.h"
#include "platform/render/scaled_target.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

class RenderScale : public RenderFixture {
  protected:
    // A red box filling the right half of the view, and a one-pixel white overlay line.
    RgbImage drawHalfRedWithLine(float scale, std::int64_t* targetBytes) {
        Renderer& r = *renderer_;
        r.setRenderScale(scale);
        const MeshId box = r.createMesh(makeBox({4.0f, 8.0f, 0.1f}));
        const MaterialId red = r.createMaterial(Material{{1, 0, 0, 1}, {}, false});
        glm::mat4 right(1.0f);
        right[3] = glm::vec4(2.0f, 0.0f, 0.0f, 1.0f);  // the camera looks along +z: +x is right
        const std::int64_t before = r.memory().textureBytes;
        r.beginFrame(plainSetup());
        r.submit({box, red, right, glm::vec4(1.0f)});
        r.drawRect({.position = {30, 0}, .size = {1, 120}, .colour = {1, 1, 1, 1}});
        r.endFrame();
        if (targetBytes) *targetBytes = r.memory().textureBytes - before;
        return r.readScreen();
    }
};

TEST_F(RenderScale, TheSceneIsStretchedOverTheScreenAndTheOverlayStaysSharp) {
    for (const float scale : {1.0f, 0.5f}) {
        std::int64_t targetBytes = -1;
        const RgbImage image = drawHalfRedWithLine(scale, &targetBytes);
        ASSERT_EQ(image.width, kWidth) << scale;
        EXPECT_EQ(pixel(image, 140, 60), glm::ivec3(255, 0, 0)) << scale;
        EXPECT_EQ(pixel(image, 20, 60), glm::ivec3(0)) << scale;
        // The overlay line is one screen pixel wide at any scale.
        EXPECT_EQ(pixel(image, 30, 60), glm::ivec3(255)) << scale;
        EXPECT_EQ(pixel(image, 31, 60), glm::ivec3(0)) << scale;
        EXPECT_EQ(pixel(image, 29, 60), glm::ivec3(0)) << scale;
        // At 0.5 the scene's target is 80x60 (colour and depth, four bytes each).
        EXPECT_EQ(targetBytes, scale < 1.0f ? 80 * 60 * 8 : 0) << scale;
    }
    EXPECT_TRUE(warnings_.empty());
}

// On a screen without a depth buffer the 3D scene goes through its own target at every scale:
// a near box drawn before a far one still hides it, and at full scale the picture is the one a
// screen with a depth buffer shows, pixel for pixel.
TEST(RenderScaleWithoutScreenDepth, TheSceneIsDrawnThroughItsOwnTargetAtEveryScale) {
    constexpr int kWidth = 160, kHeight = 120;
    const auto draw = [&](bool screenDepth, float scale, std::int64_t* targetBytes) {
        DisplayOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.headless = true;
        options.vsync = false;
        options.depthBuffer = screenDepth;
        std::string error;
        auto display = Display::open(options, &error);
        EXPECT_TRUE(display) << error;
        if (!display) return RgbImage{};
        auto renderer = Renderer::create(*display, {}, &error);
        EXPECT_TRUE(renderer) << error;
        if (!renderer) return RgbImage{};
        renderer->setRenderScale(scale);
        const MeshId near = renderer->createMesh(makeBox({2.0f, 2.0f, 0.1f}));
        const MeshId far = renderer->createMesh(makeBox({6.0f, 6.0f, 0.1f}));
        const MaterialId red = renderer->createMaterial(Material{{1, 0, 0, 1}, {}, false});
        const MaterialId blue = renderer->createMaterial(Material{{0, 0, 1, 1}, {}, false});
        glm::mat4 behind(1.0f);
        behind[3] = glm::vec4(0.0f, 0.0f, 3.0f, 1.0f);  // the camera looks along +z
        FrameSetup setup;
        setup.camera.world = lookAtWorld({0, 0, -5}, {0, 0, 0});
        setup.drawSky = false;
        setup.fog.enabled = false;
        setup.shadows.enabled = false;
        setup.clearColour = {0, 0, 0, 1};
        renderer->beginFrame(setup);
        renderer->submit({near, red, glm::mat4(1.0f), glm::vec4(1.0f)});
        renderer->submit({far, blue, behind, glm::vec4(1.0f)});
        renderer->endFrame();
        *targetBytes = renderer->memory().textureBytes;
        return renderer->readScreen();
    };
    std::int64_t withDepthBytes = 0, bytes = 0;
    const RgbImage withDepth = draw(true, 1.0f, &withDepthBytes);
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        const RgbImage image = draw(false, scale, &bytes);
        ASSERT_EQ(image.width, kWidth);
        const auto at = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
            return glm::ivec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
        };
        EXPECT_EQ(at(80, 60), glm::ivec3(255, 0, 0)) << "the near box in front";
        EXPECT_EQ(at(80, 31), glm::ivec3(0, 0, 255)) << "the far box around it";
        EXPECT_EQ(at(2, 2), glm::ivec3(0)) << "the background";
        if (scale == 1.0f) {
            EXPECT_EQ(image.pixels, withDepth.pixels);
            // The full-size target: four bytes of colour and four of depth a pixel.
            EXPECT_EQ(bytes - withDepthBytes, std::int64_t(kWidth) * kHeight * 8);
        }
    }
}

TEST_F(RenderScale, OutOfRangeScalesAreClamped) {
    renderer_->setRenderScale(0.1f);
    EXPECT_FLOAT_EQ(renderer_->renderScale(), kMinRenderScale);
    renderer_->setRenderScale(3.0f);
    EXPECT_FLOAT_EQ(renderer_->renderScale(), 1.0f);
    renderer_->setRenderScale(std::nanf(""));
    EXPECT_FLOAT_EQ(renderer_->renderScale(), 1.0f);
}

// Where a bilinear read lands, in texels of the target, for the centre of screen pixel `p`.
double texelAt(StretchSpan span, int target, int screen, int p) {
    return (span.start + (span.end - span.start) * (p + 0.5) / screen) * target;
}

TEST(StretchSpan, EveryBilinearReadStaysInsideTheTargetAndCloseToThePlainScale) {
    struct Case {
        int target, screen;
    };
    for (const Case c : {Case{896, 1280}, Case{504, 720}, Case{640, 1280}, Case{1152, 1280},
                         Case{7, 10}, Case{2, 3}}) {
        const StretchSpan span = stretchSpan(c.target, c.screen);
        for (int p = 0; p < c.screen; ++p) {
            const double s = texelAt(span, c.target, c.screen, p);
            // The two texels blended are floor(s - 0.5) and the one after it.
            EXPECT_GE(s - 0.5, 0.0) << c.target << " over " << c.screen << " at " << p;
            EXPECT_LT(s - 0.5, c.target - 1.0) << c.target << " over " << c.screen << " at " << p;
            const double plain = double(c.target) * (p + 0.5) / c.screen;
            EXPECT_LE(std::abs(s - plain), 0.5) << c.target << " over " << c.screen << " at " << p;
        }
    }
    // Pixel for pixel the copy reads the texture as it is.
    const StretchSpan same = stretchSpan(1280, 1280);
    EXPECT_EQ(same.start, 0.0f);
    EXPECT_EQ(same.end, 1.0f);
}

// Frames of `count` of `fixed + pixels * scale^2` seconds: the part a smaller picture shortens
// and the part it does not.
struct FrameRun {
    int count;
    double fixed;
    double pixels;
};

struct GovernorCase {
    const char* name;
    float ceiling;
    std::vector<FrameRun> frames;
    float expected;
};

TEST(RenderScaleGovernor, FollowsTheMedianFrameTime) {
    const double budget = 1.0 / 30.0;
    const int w = RenderScaleGovernor::kWindowFrames;
    const int hold = RenderScaleGovernor::kHoldWindows;
    const GovernorCase cases[] = {
        {"short frames keep the ceiling", 1.0f, {{5 * w, 0.010, 0.0}}, 1.0f},
        {"a window of long frames lowers one step", 1.0f, {{w, 0.050, 0.0}}, 0.9f},
        {"an unfinished window decides nothing", 1.0f, {{w - 1, 0.050, 0.0}}, 1.0f},
        {"long frames that fewer pixels shorten go down to the floor",
         1.0f,
         {{20 * w, 0.020, 0.060}},
         kMinRenderScale},
        {"a step down that does not shorten the frames is taken back",
         1.0f,
         {{3 * w, 0.050, 0.0}},
         1.0f},
        {"and no step down is tried while the hold lasts",
         1.0f,
         {{(1 + hold) * w, 0.050, 0.0}},
         1.0f},
        {"but one is once it is over", 1.0f, {{(2 + hold) * w, 0.050, 0.0}}, 0.9f},
        {"one stall in a window changes nothing", 1.0f, {{w - 1, 0.010, 0.0}, {1, 2.0, 0.0}}, 1.0f},
        {"frames just under the budget hold", 1.0f, {{w, 0.050, 0.0}, {5 * w, 0.025, 0.0}}, 0.9f},
        {"short frames again raise it back",
         1.0f,
         {{3 * w, 0.020, 0.060}, {2 * w, 0.010, 0.0}},
         0.9f},
        {"never above the ceiling", 0.7f, {{w, 0.050, 0.0}, {10 * w, 0.010, 0.0}}, 0.7f},
    };
    for (const GovernorCase& c : cases) {
        RenderScaleGovernor governor(c.ceiling, budget);
        for (const FrameRun& run : c.frames) {
            for (int i = 0; i < run.count; ++i) {
                const double scale = governor.scale();
                governor.frameTook(run.fixed + run.pixels * scale * scale);
            }
        }
        EXPECT_NEAR(governor.scale(), c.expected, 1e-5) << c.name;
    }
}

}  // namespace
}  // namespace cr::render::testing
