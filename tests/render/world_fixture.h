#pragma once
// A World with the RenderSystem on a small offscreen display, test content in a fresh folder
// (flat unlit materials and flat one-colour skies, so pixels can be checked exactly), and a
// grabber that reads the screen at the end of a frame the way a screenshot does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/display.h"
#include "platform/render/mesh_visual.h"
#include "platform/render/render_system.h"
#include "platform/render/screen_capture.h"
#include "platform/render/view_camera.h"
#include "render_fixture.h"  // readable colours in failure messages

namespace cr::testing {

// Reads the whole screen from a routine waiting for the end of the frame, when asked to.
class ScreenGrabber : public Component {
  public:
    bool wanted = false;
    bool ok = false;
    std::string error;
    render::RgbImage image;

  protected:
    void onFrame() override {
        if (!wanted) return;
        wanted = false;
        startRoutine(grab());
    }

  private:
    Routine grab() {
        co_await waitEndOfFrame();
        const ScreenSize size = screenSize(world());
        ok = readScreen(world(), 0, 0, size.width, size.height, image, error);
    }
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

inline std::string flatSky(glm::vec3 c) {
    auto v = [](glm::vec3 x) {
        return "[" + std::to_string(x.r) + "," + std::to_string(x.g) + "," + std::to_string(x.b) +
               "]";
    };
    return R"({"zenithColour": )" + v(c) + R"(, "horizonColour": )" + v(c) +
           R"(, "groundColour": )" + v(c) +
           R"(, "sunDirection": [0, -1, 0], "cloudAmount": 0, "haze": 0, "mountainHeight": 0})";
}

class WorldRenderTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        content_ = std::filesystem::temp_directory_path() /
                   ("cr_render_world_" + std::to_string(::getpid()));
        std::filesystem::remove_all(content_);
        writeText(content_ / "materials/red.json", R"({"baseColour": [1, 0, 0], "lit": false})");
        writeText(content_ / "materials/green.json",
                  R"({"baseColour": [0.2, 0.6, 0.2], "lit": false, "castsShadow": false})");
        writeText(content_ / "materials/white_lit.json", R"({"baseColour": [1, 1, 1, 1]})");
        writeText(content_ / "materials/broken.json", R"({"baseColour": "red"})");
        writeText(content_ / "skies/blue.json", flatSky({0.1f, 0.2f, 0.9f}));
        writeText(content_ / "skies/orange.json", flatSky({0.9f, 0.5f, 0.1f}));
        std::filesystem::create_directories(content_ / "fonts");
        std::filesystem::copy_file(std::filesystem::path(CR_CONTENT_DIR) / "fonts/DejaVuSans.ttf",
                                   content_ / "fonts/DejaVuSans.ttf");
        registerRenderAssets(content_);

        std::string error;
        display_ = openAppDisplay(true, kWidth, kHeight, 1.0f, error);
        ASSERT_TRUE(display_) << error;
        restart({});
    }

    // A fresh world on the same display, rendering with `settings`.
    void restart(const RenderSettings& settings) {
        world_.reset();
        world_ = std::make_unique<World>();
        world_->setLogToStderr(false);
        world_->trace().openInMemory();
        rs_ = &installRenderer(*world_, *display_, settings);
        Entity& grabber = world_->create("Grabber");
        grabber.keepAcrossLoads();  // scenes loaded by a test replace everything else
        grabber_ = &grabber.add<ScreenGrabber>();
    }

    void TearDown() override {
        world_.reset();  // before the display, as the app should
        display_.reset();
        std::filesystem::remove_all(content_);
    }

    World& world() { return *world_; }

    // Runs one frame and returns the screen as it was at the end of it.
    render::RgbImage frame() {
        grabber_->wanted = true;
        grabber_->ok = false;
        world_->runFrame(1.0 / 60.0);
        EXPECT_TRUE(grabber_->ok) << grabber_->error;
        return grabber_->image;
    }

    // A main camera at `eye` looking at `target`.
    Entity& camera(glm::vec3 eye, glm::vec3 target) {
        Entity& e = world_->create("Camera");
        e.setPosition(eye);
        e.lookAt(target);
        e.add<ViewCamera>();
        return e;
    }

    MeshVisual& visual(Entity& e, const std::string& mesh, const std::string& material) {
        MeshVisual& v = e.add<MeshVisual>();
        v.mesh.name = mesh;
        v.material.name = material;
        return v;
    }

    // A 400 m green ground and a 1 m red box standing at the origin, seen from 8 m away.
    Entity& knownScene() {
        camera({0, 1.5f, -8}, {0, 1, 0});
        Entity& ground = world_->create("Ground");
        ground.setLocalScale({400, 1, 400});
        visual(ground, "plane", "green");
        Entity& box = world_->create("Box");
        box.setPosition({0, 1, 0});
        visual(box, "box", "red");
        world_->skyMaterial() = "blue";
        return box;
    }

    // The pixel where a world point lands for the main camera.
    glm::ivec2 project(glm::vec3 point) {
        const Entity* e = world_->mainCamera().get();
        const ViewCamera* c = e ? e->component<ViewCamera>() : nullptr;
        if (!c) return {-1, -1};
        render::Camera cam;
        cam.world = glm::translate(glm::mat4(1.0f), e->position()) * glm::mat4_cast(e->rotation());
        cam.fovYDegrees = c->fieldOfView;
        cam.nearClip = c->nearClip;
        cam.farClip = c->farClip;
        const glm::vec4 clip = render::projectionMatrix(cam, float(kWidth) / float(kHeight)) *
                               render::viewMatrix(cam) * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * kWidth), int((0.5f - ndc.y * 0.5f) * kHeight)};
    }

    int logLines(const std::string& containing) {
        int n = 0;
        for (const auto& line : world_->trace().lines()) {
            if (line.value("event", "") == "log" &&
                line.value("value", "").find(containing) != std::string::npos)
                ++n;
        }
        return n;
    }

    static glm::ivec3 pixel(const render::RgbImage& image, int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }
    // Largest per-channel difference between two colours.
    static int difference(glm::ivec3 a, glm::ivec3 b) {
        const glm::ivec3 d = glm::abs(a - b);
        return std::max({d.x, d.y, d.z});
    }

    static constexpr glm::ivec3 kSkyBlue{26, 51, 230};
    static constexpr glm::ivec3 kGroundGreen{51, 153, 51};
    static constexpr glm::ivec3 kBoxRed{255, 0, 0};

    std::filesystem::path content_;
    std::unique_ptr<render::Display> display_;
    std::unique_ptr<World> world_;
    RenderSystem* rs_ = nullptr;
    ScreenGrabber* grabber_ = nullptr;
};

}  // namespace cr::testing
