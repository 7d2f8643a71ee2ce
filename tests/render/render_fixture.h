#pragma once
// A small offscreen display and renderer for tests that check drawn pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "platform/render/display.h"
#include "platform/render/renderer.h"

namespace glm {
// Readable colours in test failure messages.
inline void PrintTo(const ivec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace cr::render::testing {

// An offscreen display of `width` x `height` pixels that presents without waiting.
inline std::unique_ptr<Display> openTestDisplay(int width, int height, std::string* error) {
    DisplayOptions options;
    options.width = width;
    options.height = height;
    options.headless = true;
    options.vsync = false;
    return Display::open(options, error);
}

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        std::string error;
        display_ = openTestDisplay(kWidth, kHeight, &error);
        ASSERT_TRUE(display_) << error;
        renderer_ = Renderer::create(*display_, {}, &error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->warn = [this](const std::string& m) { warnings_.push_back(m); };
    }

    void TearDown() override {
        renderer_.reset();
        display_.reset();
    }

    // No sky, no fog, no shadows, black background; camera at `eye` looking at `target`.
    static FrameSetup plainSetup(glm::vec3 eye = {0, 0, -5}, glm::vec3 target = {0, 0, 0}) {
        FrameSetup s;
        s.camera.world = lookAtWorld(eye, target);
        s.drawSky = false;
        s.fog.enabled = false;
        s.shadows.enabled = false;
        s.clearColour = {0, 0, 0, 1};
        return s;
    }

    static glm::ivec3 pixel(const RgbImage& image, int x, int y) {
        const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }

    // Largest per-channel difference between two colours.
    static int difference(glm::ivec3 a, glm::ivec3 b) {
        const glm::ivec3 d = glm::abs(a - b);
        return std::max({d.x, d.y, d.z});
    }

    std::unique_ptr<Display> display_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::string> warnings_;
};

}  // namespace cr::render::testing
