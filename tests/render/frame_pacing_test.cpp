// The renderer keeps the GPU's queue of frames short and accounts for the GPU memory it holds.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/frame_pacer.h"
#include "platform/render/mesh.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

class FramePacing : public RenderFixture, public ::testing::WithParamInterface<int> {};

// A frame that fills the screen, so the GPU (a software one here) has real work to queue up.
TEST_P(FramePacing, NeverMoreFramesQueuedThanAllowed) {
    const int allowed = GetParam();
    renderer_.reset();
    RendererOptions options;
    options.framesInFlight = allowed;
    std::string error;
    renderer_ = Renderer::create(*display_, options, &error);
    ASSERT_TRUE(renderer_) << error;
    const MeshId wall = renderer_->createMesh(makeBox({20.0f, 20.0f, 0.1f}));
    const MaterialId red = renderer_->createMaterial(Material{{1, 0, 0, 1}});
    for (int frame = 0; frame < 12; ++frame) {
        renderer_->beginFrame(plainSetup());
        renderer_->submit({wall, red, glm::mat4(1.0f), glm::vec4(1.0f)});
        renderer_->endFrame();
        display_->present();
        renderer_->framePresented();
        ASSERT_LE(renderer_->framesQueued(), allowed) << "after frame " << frame;
    }
    renderer_->finish();
    renderer_->framePresented();  // everything before it is done: only this frame may remain
    EXPECT_LE(renderer_->framesQueued(), 1);
    EXPECT_TRUE(warnings_.empty());
}

INSTANTIATE_TEST_SUITE_P(FramesInFlight, FramePacing, ::testing::Values(1, 2, 3));

// A frame's GPU time is only reported from drivers whose timer queries measure it.
TEST(GpuFrameTimer, SoftwareRasterisersAreNotAskedToTimeFrames) {
    const struct {
        const char* renderer;
        bool timed;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Mesa X11 swrast", false},
        {"Mali-G78", true},
        {"Adreno (TM) 650", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timerQueriesTimeFrames(c.renderer), c.timed) << c.renderer;
}

// With a software rasteriser (the tests' usual driver) no GPU time is reported rather than a
// wrong one.
TEST_F(RenderFixture, NoGpuTimeFromASoftwareRasteriser) {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (timerQueriesTimeFrames(name ? name : "")) GTEST_SKIP() << "a GPU: " << name;
    for (int frame = 0; frame < 4; ++frame) {
        renderer_->beginFrame(plainSetup());
        renderer_->endFrame();
        display_->present();
        renderer_->framePresented();
    }
    renderer_->finish();
    EXPECT_FALSE(renderer_->lastGpuMilliseconds().has_value());
}

using GpuMemoryCount = RenderFixture;

TEST_F(GpuMemoryCount, ResourcesAddTheirBytesAndGiveThemBack) {
    const GpuMemory before = renderer_->memory();
    RgbaImage image;
    image.width = 64;
    image.height = 64;
    image.pixels.assign(64 * 64 * 4, 255);
    TextureOptions mipmapped;
    const TextureId a = renderer_->createTexture(image, mipmapped);
    // 64x64 down to 1x1: 4096 + 1024 + 256 + 64 + 16 + 4 + 1 texels of four bytes.
    EXPECT_EQ(renderer_->memory().textureBytes - before.textureBytes, 5461 * 4);
    TextureOptions single;
    single.mipmaps = false;
    const TextureId b = renderer_->createTexture(image, single);
    EXPECT_EQ(renderer_->memory().textureBytes - before.textureBytes, 5461 * 4 + 4096 * 4);

    const MeshId box = renderer_->createMesh(makeBox({1.0f, 1.0f, 1.0f}));
    const std::int64_t meshBytes = renderer_->memory().bufferBytes - before.bufferBytes;
    EXPECT_GT(meshBytes, 0);
    const MaterialId grey = renderer_->createMaterial(Material{});
    const StaticItem items[2] = {
        {box, grey, glm::mat4(1.0f), glm::vec4(1.0f)},
        {box, grey, glm::translate(glm::mat4(1.0f), {5, 0, 0}), glm::vec4(1.0f)}};
    const StaticBatchId batch = renderer_->createStaticBatch(items);
    // Two boxes apart merged into one buffer pair: twice the box's vertices and indices (boxes
    // in one place would share their corners).
    EXPECT_EQ(renderer_->memory().bufferBytes - before.bufferBytes, 3 * meshBytes);

    renderer_->destroyStaticBatch(batch);
    renderer_->destroyStaticBatch(batch);  // a stale handle gives nothing back twice
    renderer_->destroyMesh(box);
    renderer_->destroyTexture(a);
    renderer_->destroyTexture(b);
    EXPECT_EQ(renderer_->memory().textureBytes, before.textureBytes);
    EXPECT_EQ(renderer_->memory().bufferBytes, before.bufferBytes);
}

}  // namespace
}  // namespace cr::render::testing
