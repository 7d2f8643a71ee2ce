#pragma once
// The world's rendering: draws the scene's visuals from its main camera under its sky and light,
// gives later systems (user interface, ads) what they need to draw 2D over the frame, and opens
// the app's display.
//
// Its part of the frame:
//   render                  begins the frame (main camera, sky, light; only the clear colour
//                           without a camera) and submits the static batches and the visuals of
//                           active objects; systems added later draw 2D overlay in their render
//   phaseEnded(Render)      ends the frame (the overlay is flushed); readScreen works from here
//   phaseEnded(EndOfFrame)  presents; at most one frame stays queued on the GPU
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/core/world_system.h"
#include "platform/render/display.h"
#include "platform/render/handle.h"
#include "platform/render/image.h"
#include "platform/render/render_assets.h"
#include "platform/render/render_scale_governor.h"
#include "platform/render/renderer.h"

namespace cr {

class World;
class MeshVisual;
class SceneLight;

// Which shadows the scene gets. Blob shadows (a soft dark ellipse on the ground under every
// visual with castShadow) are the default: one small quad each, so a course full of jumps keeps
// its frame rate on a two-core machine with software GL (docs/benchmarks-render.md: the course
// frame costs about 40% less than with a 2048-texel shadow map). With a shadow map every
// material that casts shadows casts them, and visuals get no blobs.
struct RenderSettings {
    int shadowMapSize = 0;  // texels per side; 0: blob shadows only
    // The 3D scene's share of the screen's width and height (see Renderer::setRenderScale).
    float renderScale = 1.0f;
    // Lower the scale (down to kMinRenderScale) while frames take longer than the budget, and
    // raise it back up to renderScale when they are short again (RenderScaleGovernor).
    bool adaptiveScale = false;
    double frameBudgetSeconds = 1.0 / 30.0;
};

class RenderSystem final : public WorldSystem {
  public:
    RenderSystem(World& world, render::Display& display, std::unique_ptr<render::Renderer> r,
                 const RenderSettings& settings);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // ---- For 2D drawing by later systems ----
    // Valid while the display is open (the app closes it only after its last frame).
    render::Renderer& renderer() { return *renderer_; }
    // False once the display has closed (and the renderer with it).
    bool rendering() const { return renderer_ != nullptr; }
    glm::ivec2 drawableSize() const;
    // The font asset content/fonts/NAME.ttf (NAME may end in ".ttf"; empty: DejaVuSans), loaded
    // once; an empty handle (and one log line) when it cannot be loaded.
    render::FontId font(const std::string& assetName);
    // A font baked ahead (RenderAssets::bakeFont, e.g. on another thread while the display
    // opened) taken in as the asset of its name.
    render::FontId adoptFont(RenderAssets::BakedFont baked);
    // The sprite asset content/sprites/NAME.png as a clamped texture, loaded once; an empty
    // handle (and one log line) when it cannot be loaded.
    render::TextureId sprite(const std::string& assetName);

    // ---- Reading back (see screen_capture.h) ----
    // True between the end of this frame's drawing and its presentation.
    bool frameReadable() const { return frameEnded_; }
    render::RgbImage readScreen() const;

    // ---- Outside the world's frames ----
    // A frame of its own: clear, `draw` for 2D, end and present. Used while a full-screen ad
    // covers the game.
    void drawSuspended(const std::function<void(render::Renderer&, glm::ivec2 drawable)>& draw);

    // The last frame's counts (draw calls, triangles, culled).
    const render::FrameStats& lastStats() const { return lastStats_; }
    // How many times the static batches were built (at the first frame of a scene, and when a
    // static visual turned on or off or changed its mesh or material).
    int staticBuilds() const { return staticBuilds_; }
    const RenderSettings& settings() const { return settings_; }

    // ---- Components (they call these when they become live and when they stop) ----
    void addVisual(MeshVisual& visual);
    void removeVisual(MeshVisual& visual);
    void addLight(SceneLight& light);
    void removeLight(SceneLight& light);

    // ---- WorldSystem ----
    void render(World& world) override;
    void phaseEnded(World& world, FramePhase phase) override;

  private:
    struct StaticKey {
        SlotId visual;
        std::uint32_t mesh = 0;
        std::uint32_t material = 0;
        bool castShadow = false;
        std::uint32_t farMesh = 0;
        float farDistance = 0.0f;
        friend bool operator==(const StaticKey&, const StaticKey&) = default;
    };

    bool resolve(MeshVisual& visual);
    void beginSceneFrame(World& world);
    void submitVisuals();
    void rebuildStatic();
    // The blob under a visual; false when it is too high above the ground or has no footprint.
    bool makeBlob(const MeshVisual& visual, render::BlobShadow& out) const;
    void releaseGl();
    // Shows the frame and keeps the GPU's queue of frames short (Renderer::framePresented).
    void present();

    render::Display& display_;
    RenderSettings settings_;
    std::unique_ptr<render::Renderer> renderer_;
    std::unique_ptr<RenderAssets> assets_;
    int closeHook_ = 0;
    bool displayClosed_ = false;

    // Held as plain component handles: only MeshVisuals (SceneLights) are put in each list.
    std::vector<Ref<Component>> visuals_;
    std::vector<Ref<Component>> lights_;
    std::vector<StaticKey> staticKeys_;  // what the current batch was built from
    std::vector<StaticKey> scratchKeys_;
    render::StaticBatchId staticBatch_{};
    std::vector<render::BlobShadow> staticBlobs_;  // under static casters, made with the batch
    float staticGround_ = 0.0f;
    int staticBuilds_ = 0;
    float groundHeight_ = 0.0f;

    std::optional<render::RenderScaleGovernor> governor_;
    std::optional<std::chrono::steady_clock::time_point> lastPresent_;
    bool frameBegun_ = false;
    bool frameEnded_ = false;
    render::FrameStats lastStats_{};
};

// Creates the renderer on `display` and adds the RenderSystem to the world (one per world: a
// second call returns the first), taking in the visuals and lights that are already live. If no
// renderer can be built on the display (its driver cannot compile the shaders) the program
// cannot go on: the reason is printed and it exits with status 1.
RenderSystem& installRenderer(World& world, render::Display& display,
                              const RenderSettings& settings = {});
// The same, but nullptr with the reason instead of exiting.
RenderSystem* tryInstallRenderer(World& world, render::Display& display,
                                 const RenderSettings& settings, std::string& error);

// Asset checkers for the mesh, material, sky, sprite and font kinds in `contentDir`, which is
// also where a RenderSystem installed after this call loads them from.
void registerRenderAssets(const std::filesystem::path& contentDir);

// The app's display: an offscreen surface when `headless`, else a window. A game starting below
// full render scale (`renderScale` < 1) gets a screen without a depth buffer: its 3D scene is
// drawn into a target of its own at every scale. Without a display to open a window on, nullptr
// and a one-line reason.
std::unique_ptr<render::Display> openAppDisplay(bool headless, int width, int height,
                                                float renderScale, std::string& error);

}  // namespace cr
