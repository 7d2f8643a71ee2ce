#pragma once
// The 3D and 2D renderer on OpenGL ES 3.
//
// Create it after the Display (it needs the display's current GL context) and destroy it before.
// Resources are named by handles; a stale or empty handle is skipped safely, never a crash.
//
// A frame:
//   renderer.beginFrame(setup);          // camera, sky, light, fog, shadows
//   renderer.submitStatic(courseBatch);  // merged course geometry: one draw per material
//   renderer.submit(item);               // dynamic objects, one draw each
//   renderer.submitSkinned(item, palette);  // skinned meshes (horses and riders) in a pose
//   renderer.submitBlobShadow(blob);     // soft ground shadows
//   renderer.drawRect(...) / drawText(...);  // 2D overlay in screen pixels, drawn last
//   FrameStats stats = renderer.endFrame();
//   RgbImage shot = renderer.readScreen();   // optional, before present
//   display.present();
//   renderer.framePresented();           // keeps at most framesInFlight frames queued
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/display.h"
#include "platform/render/font.h"
#include "platform/render/frame_setup.h"
#include "platform/render/handle.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/render/overlay.h"
#include "platform/render/skinned_mesh_file.h"

namespace cr::render {

struct RendererOptions {
    int shadowMapSize = 2048;  // texels per side; 0 turns shadow maps off (blob shadows still work)
    // Static batches keep one buffer per material per square cell of this many metres on the
    // ground, so the parts of a course out of view are skipped.
    float batchCellSize = 32.0f;
    // Frames the GPU may be behind the CPU. One lets the CPU build the next frame while the GPU
    // draws this one; each more buys only input lag and memory (a software rasteriser holds the
    // binned triangles of every queued frame).
    int framesInFlight = 1;
    // The 3D scene's share of the screen's width and height (kMinRenderScale..1); the 2D
    // overlay is always drawn at full size. See setRenderScale.
    float renderScale = 1.0f;
};

inline constexpr float kMinRenderScale = 0.5f;

struct TextureOptions {
    bool repeat = true;   // wrap (for tiled grass) or clamp to the edge (for UI images)
    bool mipmaps = true;  // smooth when seen far away or small
    bool smooth = true;   // linear filtering; false for crisp pixel art
};

struct Material {
    glm::vec4 baseColour{1.0f};
    TextureId texture{};       // none: plain colour
    bool lit = true;           // false: shows its colour as is (sky props, markers)
    bool transparent = false;  // blended, drawn after opaque objects, far to near
    bool doubleSided = false;  // thin things seen from both sides: flags, banners
    bool castsShadow = true;   // turn off for the ground: it only receives, and casting it
                               // would fill the whole shadow map every frame
};

// A far version's distance as drawn: a negative or broken one turns it off (0).
inline float farDistanceOrNever(float distance) {
    return std::isfinite(distance) ? std::max(distance, 0.0f) : 0.0f;
}

// One placed object inside a static batch.
struct StaticItem {
    MeshId mesh{};
    MaterialId material{};
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};  // multiplies the material's colour
    // From this distance to the camera on (0: never), `farMesh` is drawn instead (none: nothing).
    // Decided for the item's part of a batch as a whole, by its nearest point to the camera.
    float farDistance = 0.0f;
    MeshId farMesh{};
};

// One dynamic object, drawn on its own every frame it is submitted.
struct DrawItem {
    MeshId mesh{};
    MaterialId material{};
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    // As a static item's, decided by the nearest point of the mesh's bounding sphere.
    float farDistance = 0.0f;
    MeshId farMesh{};
};

// A soft dark ellipse on the ground: cheap shadows for moving things.
struct BlobShadow {
    glm::vec3 centre{0.0f};   // on the ground
    glm::vec2 radii{0.5f};    // along the blob's own x and z
    float yawRadians = 0.0f;  // turn about y (0: x and z aligned with the world)
    float strength = 0.5f;    // darkness at the centre, 0..1
};

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;  // objects and batch groups outside the view
};

// GPU memory the renderer's own resources hold, as uploaded (mip levels included).
struct GpuMemory {
    std::int64_t textureBytes = 0;  // textures, font atlases, the shadow map
    std::int64_t bufferBytes = 0;   // vertex and index buffers of meshes and static batches
};

class Renderer {
  public:
    // Builds shaders and default textures in the display's GL context. On failure returns
    // nullptr and the reason (GL too old, shader build log, ...).
    static std::unique_ptr<Renderer> create(Display& display, const RendererOptions& options,
                                            std::string* error);
    ~Renderer();
    // The context's version string as the driver reports it ("OpenGL ES 3.0 Mesa ...").
    static std::string contextVersion();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Resources ----
    MeshId createMesh(const MeshData& mesh);
    // A mesh whose vertices follow the bones of its skeleton; drawn with submitSkinned. Indices
    // out of range are dropped (with a warning), as for createMesh.
    MeshId createSkinnedMesh(const SkinnedMeshData& mesh);
    void destroyMesh(MeshId id);
    // An empty, inconsistent or too large image gives no texture and a reason.
    TextureId createTexture(const RgbaImage& image, const TextureOptions& options,
                            std::string* error = nullptr);
    TextureId loadTexture(const std::string& path, const TextureOptions& options,
                          std::string* error = nullptr);
    void destroyTexture(TextureId id);
    MaterialId createMaterial(const Material& material);
    bool updateMaterial(MaterialId id, const Material& material);
    void destroyMaterial(MaterialId id);
    // Merges the items into one vertex buffer per material and ground cell (see
    // RendererOptions). Items with an unknown mesh or material are left out (with a warning).
    StaticBatchId createStaticBatch(std::span<const StaticItem> items);
    void destroyStaticBatch(StaticBatchId id);
    FontId createFont(Font font);
    FontId loadFont(const std::string& path, std::string* error = nullptr);
    // The font behind a handle, for layout; nullptr for an unknown handle.
    const Font* font(FontId id) const;

    // ---- Frame ----
    void beginFrame(const FrameSetup& setup);
    void submit(const DrawItem& item);
    // A skinned mesh in the pose of `palette`: three rows per bone (Skeleton::palette), copied,
    // at most kMaxBones bones. A rigid mesh given here is drawn as by submit.
    void submitSkinned(const DrawItem& item, std::span<const glm::vec4> palette);
    void submitStatic(StaticBatchId batch);
    void submitBlobShadow(const BlobShadow& blob);
    void drawRect(const OverlayRect& rect);
    // `position` is the top of the first line; its x is the left, centre or right edge per the
    // style's alignment.
    void drawText(std::string_view utf8, glm::vec2 position, const TextStyle& style);
    // Size of the text for the style's font and pixel size; zero for an unknown font.
    glm::vec2 measureText(std::string_view utf8, const TextStyle& style) const;
    // Draws everything submitted since beginFrame: shadows, scene, sky, overlay.
    FrameStats endFrame();

    // The whole drawable as RGB, top row first. Call after endFrame and before present.
    RgbImage readScreen() const;
    // Waits until the GPU has finished (benchmarks, screenshots).
    void finish();
    // Call right after the display presented: marks the frame, and waits while more than
    // RendererOptions::framesInFlight frames are still unfinished on the GPU.
    void framePresented();
    // GPU time of the newest frame whose timer came back; nullopt without timer queries.
    std::optional<double> lastGpuMilliseconds() const;
    // Presented frames the GPU may not have finished yet (at most framesInFlight).
    int framesQueued() const;
    GpuMemory memory() const;

    // Below 1 the 3D scene is drawn into a smaller target and stretched over the screen: fewer
    // pixels to shade, a softer picture. Clamped to kMinRenderScale..1; takes effect next frame.
    // On a screen without a depth buffer (DisplayOptions::depthBuffer) the scene goes through a
    // target at 1 too, one of the screen's size.
    void setRenderScale(float scale);
    float renderScale() const;

    // Where problems that do not stop the frame are reported (unknown handles and the like).
    std::function<void(const std::string&)> warn;

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace cr::render
