/*
 * Draws a world's scene frame by frame. render() picks the camera, sky and light, begins the frame
 * and submits the visuals; phaseEnded() ends that frame and later presents it, with two flags
 * keeping either from running without the step before. Moving visuals are submitted one by one,
 * while static ones share a batch that is rebuilt when its keys or the ground height change. The
 * renderer and its assets go when the display closes, so font(), render() and the like check for
 * them first.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/asset_ref.h"
#include "platform/core/world.h"
#include "platform/render/mesh_visual.h"
#include "platform/render/scene_light.h"
#include "platform/render/view_camera.h"

namespace cr {

namespace {

// The sky shown when the scene names none, or one that cannot be loaded.
const render::SkyStyle& defaultSky() {
    static const render::SkyStyle sky = render::skyPreset("day_clear").value_or(render::SkyStyle{});
    return sky;
}

// Blob shadows fade out as their caster rises, gone at this height above the ground (metres).
constexpr float kBlobFadeHeight = 4.0f;
constexpr float kBlobStrength = 0.55f;
constexpr float kBlobLift = 0.02f;      // above the ground, against depth fighting
constexpr float kBlobSpread = 1.15f;    // a little wider than the caster's footprint
constexpr float kShadowReach = 15.0f;   // shadow map focus: this far ahead of the camera
constexpr float kShadowRadius = 40.0f;  // half the side of the square the shadow map covers

// An opaque black frame with no scene effects, shared by frames without a live camera and by
// drawSuspended().
render::FrameSetup clearOnly() {
    render::FrameSetup setup;
    setup.drawSky = false;
    setup.fog.enabled = false;
    setup.shadows.enabled = false;
    setup.clearColour = {0.0f, 0.0f, 0.0f, 1.0f};
    return setup;
}

// A component can arrive twice, once by itself and once through the scan in tryInstallRenderer();
// a second entry would draw it twice.
template <class T>
void addOnce(std::vector<Ref<Component>>& list, T& c) {
    const Ref<Component> ref(&c);
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

template <class T>
void removeFrom(std::vector<Ref<Component>>& list, T& c) {
    const Ref<Component> ref(&c);
    list.erase(std::remove(list.begin(), list.end(), ref), list.end());
}

}  // namespace

RenderSystem::RenderSystem(World& world, render::Display& display,
                           std::unique_ptr<render::Renderer> r, const RenderSettings& settings)
    : display_(display), settings_(settings), renderer_(std::move(r)) {
    // Both log callbacks hold the world by reference, so the world must outlive the renderer and
    // the assets.
    renderer_->warn = [&world](const std::string& m) { world.log("warning: render: " + m); };
    assets_ = std::make_unique<RenderAssets>(*renderer_, renderContentDir(),
                                             [&world](const std::string& m) { world.log(m); });
    // The app may close the display before the world goes; the GL resources go with it.
    closeHook_ = display_.addCloseHook([this] { releaseGl(); });
    // The governor's ceiling is read back from the renderer, so it starts at the scale really in
    // force and not at the raw setting.
    renderer_->setRenderScale(settings.renderScale);
    if (settings.adaptiveScale)
        governor_.emplace(renderer_->renderScale(), settings.frameBudgetSeconds);
}

// If the display closed first, its hook has already released everything. Otherwise the hook is
// removed, since it captures this object, and the context is made current before the GL resources
// are destroyed.
RenderSystem::~RenderSystem() {
    if (displayClosed_) return;
    display_.removeCloseHook(closeHook_);
    display_.makeCurrent();
    releaseGl();
}

// The assets hold a reference to the renderer, so they must go before it.
void RenderSystem::releaseGl() {
    displayClosed_ = true;
    assets_.reset();
    renderer_.reset();
}

glm::ivec2 RenderSystem::drawableSize() const {
    return displayClosed_ ? glm::ivec2(0) : display_.drawableSize();
}

render::FontId RenderSystem::font(const std::string& assetName) {
    return assets_ ? assets_->font(assetName) : render::FontId{};
}

render::FontId RenderSystem::adoptFont(RenderAssets::BakedFont baked) {
    return assets_ ? assets_->adoptFont(std::move(baked)) : render::FontId{};
}

render::TextureId RenderSystem::sprite(const std::string& assetName) {
    return assets_ ? assets_->sprite(assetName) : render::TextureId{};
}

render::RgbImage RenderSystem::readScreen() const {
    return renderer_ ? renderer_->readScreen() : render::RgbImage{};
}

void RenderSystem::addVisual(MeshVisual& visual) {
    addOnce(visuals_, visual);
}

void RenderSystem::removeVisual(MeshVisual& visual) {
    removeFrom(visuals_, visual);
}

void RenderSystem::addLight(SceneLight& light) {
    addOnce(lights_, light);
}

void RenderSystem::removeLight(SceneLight& light) {
    removeFrom(lights_, light);
}

// Turns the visual's asset names into handles and caches them in the visual, so the name lookups
// run again only when a name, the colour or the far distance changes. A failed mesh is cached too:
// it gives false each frame without another lookup until one of those fields changes.
bool RenderSystem::resolve(MeshVisual& v) {
    MeshVisual::Resolved& r = v.resolved_;
    // The converted distance is both compared and stored; comparing the raw field with the stored
    // result could differ every frame and defeat the cache.
    const float farDistance = render::farDistanceOrNever(v.farDistance);
    if (!r.valid || r.mesh != v.mesh.name || r.material != v.material.name || r.color != v.color ||
        r.farMesh != v.farMesh.name || r.farDistance != farDistance) {
        r.mesh = v.mesh.name;
        r.material = v.material.name;
        r.color = v.color;
        r.farMesh = v.farMesh.name;
        r.farDistance = farDistance;
        const RenderAssets::Mesh* mesh = assets_->mesh(v.mesh.name);
        r.meshId = mesh ? mesh->id : render::MeshId{};
        r.bounds = mesh ? mesh->bounds : render::Bounds{};
        const RenderAssets::Mesh* far = v.farMesh.empty() ? nullptr : assets_->mesh(v.farMesh.name);
        r.farMeshId = far ? far->id : render::MeshId{};
        r.materialId = v.overridesColor() ? assets_->material(v.material.name, v.color)
                                          : assets_->material(v.material.name);
        r.valid = true;
    }
    return r.meshId.valid();
}

// Without a live camera the frame is only cleared and submitVisuals() is not reached, so the
// static batch stays as it was and can be used again when a camera returns.
void RenderSystem::beginSceneFrame(World& world) {
    Entity* cameraObject = world.mainCamera().get();
    const ViewCamera* camera = cameraObject ? cameraObject->component<ViewCamera>() : nullptr;
    if (!camera || !camera->isLive()) {
        renderer_->beginFrame(clearOnly());
        return;
    }
    render::FrameSetup setup;
    const glm::vec3 eye = cameraObject->position();
    setup.camera.world = glm::translate(glm::mat4(1.0f), eye) *
                         glm::mat4_cast(cameraObject->rotation());  // no scale in a view
    // Out-of-range camera fields are pulled into a usable projection. A near clip of 0 becomes
    // 0.001, and a near clip of 0.1 with a far clip of 0.05 gets a far clip of 0.2.
    setup.camera.fovYDegrees = std::clamp(camera->fieldOfView, 1.0f, 179.0f);
    setup.camera.nearClip = std::max(camera->nearClip, 0.001f);
    setup.camera.farClip = std::max(camera->farClip, setup.camera.nearClip * 2.0f);

    const render::SkyStyle* sky = assets_->sky(world.skyMaterial());
    setup.sky = sky ? *sky : defaultSky();
    // Must come before the lights are read: it sets lighting from the sky, and a live SceneLight
    // then overrides it.
    render::matchLightingToSky(setup);

    groundHeight_ = 0.0f;
    for (const Ref<Component>& ref : lights_) {
        const auto* light = static_cast<const SceneLight*>(ref.get());
        if (!light || !light->isLive()) continue;
        // A zero vector has no direction to give, so the one already in the setup stays.
        if (light->direction != glm::vec3(0.0f)) setup.light.direction = light->direction;
        setup.light.colour = light->color;
        setup.ambient.skyColour = light->ambient;
        setup.ambient.groundColour = light->ambient * 0.6f;
        setup.fog.colour = light->fogColor;
        setup.fog.start = light->fogStart;
        setup.fog.end = light->fogEnd;
        // An empty or reversed range turns fog off: start 50 with end 50 gives none.
        setup.fog.enabled = light->fogEnd > light->fogStart;
        groundHeight_ = light->groundHeight;
        break;  // the first live light is the scene's
    }
    // Taken after the light has been applied, so the background matches the fog colour finally in
    // use.
    setup.clearColour = glm::vec4(setup.fog.colour, 1.0f);
    setup.shadows.enabled = settings_.shadowMapSize > 0;
    if (setup.shadows.enabled) {
        // The focus keeps only the horizontal part of the lead, because its height is replaced by
        // the ground's. A level view puts it 15 m ahead; a view straight down puts it right below
        // the camera.
        glm::vec3 focus = eye + cameraObject->forward() * kShadowReach;
        focus.y = groundHeight_;
        setup.shadows.focus = focus;
        setup.shadows.radius = kShadowRadius;
    }
    setup.timeSeconds = static_cast<float>(world.clock().unscaledTime());
    renderer_->beginFrame(setup);
    submitVisuals();
}

// Needs groundHeight_ from beginSceneFrame(). Draws moving visuals as it meets them and only
// collects keys for static ones, which are then compared with the keys of the current batch.
void RenderSystem::submitVisuals() {
    // Emptied handles must go first, because the loop below dereferences each one unchecked.
    std::erase_if(visuals_, [](const Ref<Component>& r) { return r.empty(); });
    const bool blobs = settings_.shadowMapSize <= 0;
    render::BlobShadow blob;
    // Static visuals: the batch (and its blobs) stand as long as the same visuals with the same
    // looks are on.
    scratchKeys_.clear();
    for (const Ref<Component>& ref : visuals_) {
        auto& v = static_cast<MeshVisual&>(*ref.get());
        if (!v.isLive() || !v.entity().activeInHierarchy() || !resolve(v)) continue;
        if (v.isStatic) {
            // The key holds no transform, so a static visual that moves is still drawn where it
            // stood at the last rebuild. Keys are compared in list order, so removing a visual and
            // adding it again may also cause a rebuild.
            scratchKeys_.push_back({v.slotId(), v.resolved_.meshId.value,
                                    v.resolved_.materialId.value, v.castShadow,
                                    v.resolved_.farMeshId.value, v.resolved_.farDistance});
            continue;
        }
        // The tint is white because the resolved material already carries the visual's colour.
        const render::DrawItem item{v.resolved_.meshId,       v.resolved_.materialId,
                                    v.entity().worldMatrix(), glm::vec4(1.0f),
                                    v.resolved_.farDistance,  v.resolved_.farMeshId};
        if (const std::span<const glm::vec4> bones = v.bonePalette(); !bones.empty())
            renderer_->submitSkinned(item, bones);
        else
            renderer_->submit(item);
        if (blobs && v.castShadow && makeBlob(v, blob)) renderer_->submitBlobShadow(blob);
    }
    // The ground height counts as well: static blobs have their position and fade worked out from
    // it when the batch is built.
    if (scratchKeys_ != staticKeys_ || staticGround_ != groundHeight_) rebuildStatic();
    if (staticBatch_.valid()) renderer_->submitStatic(staticBatch_);
    if (blobs) {
        for (const render::BlobShadow& b : staticBlobs_)
            renderer_->submitBlobShadow(b);
    }
}

// Works from scratchKeys_, so it may only run once submitVisuals() has filled them for this frame.
void RenderSystem::rebuildStatic() {
    renderer_->destroyStaticBatch(staticBatch_);
    staticBatch_ = {};
    staticBlobs_.clear();
    std::vector<render::StaticItem> items;
    items.reserve(scratchKeys_.size());
    render::BlobShadow blob;
    for (const StaticKey& key : scratchKeys_) {
        // The key was made from a live visual earlier in this same pass, so the handle still leads
        // to its component.
        const auto& v = static_cast<const MeshVisual&>(*Ref<Component>(key.visual).get());
        // An opaque colour goes into the vertices over the material's white variant, so visuals
        // of one material share a draw whatever their colours (a course has dozens of them);
        // see-through colours keep their own variant, which draws in the transparent pass.
        const bool bake = v.overridesColor() && v.color.a >= 1.0f;
        const render::MaterialId material =
            bake ? assets_->material(v.material.name, glm::vec4(1.0f))
                 : render::MaterialId{key.material};
        items.push_back({render::MeshId{key.mesh}, material, v.entity().worldMatrix(),
                         bake ? v.color : glm::vec4(1.0f), key.farDistance,
                         render::MeshId{key.farMesh}});
        if (key.castShadow && makeBlob(v, blob)) staticBlobs_.push_back(blob);
    }
    // With no static visuals the handle stays empty, and submitVisuals() skips it.
    if (!items.empty()) staticBatch_ = renderer_->createStaticBatch(items);
    // The swap records the new keys and hands the old vector back as scratch space, which is
    // cleared before its next use.
    staticKeys_.swap(scratchKeys_);
    staticGround_ = groundHeight_;
    ++staticBuilds_;
}

// Fits an ellipse to the visual's transformed bounding box. Its radii come from the box's width
// across and along the heading, and its strength from the gap between the box's lowest point and
// the ground.
bool RenderSystem::makeBlob(const MeshVisual& v, render::BlobShadow& out) const {
    const Entity& e = v.entity();
    const glm::mat4 model = e.worldMatrix();
    const render::Bounds& b = v.resolved_.bounds;
    const glm::vec3 half = (b.max - b.min) * 0.5f;
    const glm::vec3 centre = glm::vec3(model * glm::vec4((b.min + b.max) * 0.5f, 1.0f));
    // The bounding box's half axes in the world; the footprint is measured along the object's
    // heading and across it, so a lying capsule (a horse's body) leaves a long blob.
    const glm::vec3 axes[3] = {glm::vec3(model[0]) * half.x, glm::vec3(model[1]) * half.y,
                               glm::vec3(model[2]) * half.z};
    const float yaw = glm::radians(e.heading());
    const glm::vec2 along(std::sin(yaw), std::cos(yaw));  // heading 0 looks along +z
    const glm::vec2 across(along.y, -along.x);
    glm::vec2 extent(0.0f);
    float below = 0.0f;
    // Each half axis adds its share to both radii and to the drop below the centre. A capsule with
    // half sizes 0.5, 1, 0.5 lying along +z at heading 0 gives an extent of 0.5 across and 1
    // along, with 0.5 below; after the spread the radii are 0.575 and 1.15.
    for (const glm::vec3& a : axes) {
        const glm::vec2 flat(a.x, a.z);
        extent += glm::vec2(std::abs(glm::dot(flat, across)), std::abs(glm::dot(flat, along)));
        below += std::abs(a.y);
    }
    const float height = centre.y - below - groundHeight_;
    // Up to half a metre of sinking is accepted, and such a caster gets the full-strength blob of
    // one resting on the ground.
    if (height < -0.5f) return false;  // below the ground
    // A caster 1 m up has a fade of 0.75 and a strength of 0.4125; from 4 m up the fade is 0 and
    // there is no blob.
    const float fade = glm::clamp(1.0f - std::max(height, 0.0f) / kBlobFadeHeight, 0.0f, 1.0f);
    if (fade <= 0.0f || extent.x <= 0.0f || extent.y <= 0.0f) return false;
    out.centre = {centre.x, groundHeight_ + kBlobLift, centre.z};
    out.radii = extent * kBlobSpread;
    out.yawRadians = yaw;
    out.strength = kBlobStrength * fade;
    return true;
}

// Clearing frameEnded_ first makes frameReadable() false while the new frame is being drawn.
void RenderSystem::render(World& world) {
    if (!renderer_) return;
    frameEnded_ = false;
    beginSceneFrame(world);
    frameBegun_ = true;
}

// Systems added later draw their overlay between render() and the end of the Render phase, so the
// frame is ended here and not in render(). Presentation waits for EndOfFrame, which leaves the
// finished picture readable in between.
void RenderSystem::phaseEnded(World&, FramePhase phase) {
    if (!renderer_) return;
    if (phase == FramePhase::Render && frameBegun_) {
        lastStats_ = renderer_->endFrame();
        frameBegun_ = false;
        frameEnded_ = true;
    } else if (phase == FramePhase::EndOfFrame && frameEnded_) {
        present();
        frameEnded_ = false;
    }
}

// Leaves frameBegun_ and frameEnded_ alone, so it must not be called while a world frame is open:
// it begins and ends a frame on the same renderer. With an empty `draw` it shows plain black.
void RenderSystem::drawSuspended(
    const std::function<void(render::Renderer&, glm::ivec2 drawable)>& draw) {
    if (!renderer_) return;
    renderer_->beginFrame(clearOnly());
    if (draw) draw(*renderer_, display_.drawableSize());
    lastStats_ = renderer_->endFrame();
    present();
}

void RenderSystem::present() {
    display_.present();
    renderer_->framePresented();
    if (!governor_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first present has no earlier one to measure from, so it only sets the starting time.
    // World frames and suspended frames both pass through here, and each interval runs from one
    // present to the next, whichever kind they are.
    if (lastPresent_) {
        const double took = std::chrono::duration<double>(now - *lastPresent_).count();
        renderer_->setRenderScale(governor_->frameTook(took));
    }
    lastPresent_ = now;
}

RenderSystem* tryInstallRenderer(World& world, render::Display& display,
                                 const RenderSettings& settings, std::string& error) {
    // When a system already exists, the display and settings passed in are ignored and `error` is
    // left untouched.
    if (RenderSystem* existing = world.system<RenderSystem>()) return existing;
    render::RendererOptions options;
    options.shadowMapSize = std::max(settings.shadowMapSize, 0);
    options.renderScale = settings.renderScale;
    auto renderer = render::Renderer::create(display, options, &error);
    if (!renderer) return nullptr;
    world.trace().write("renderer", {{"context", render::Renderer::contextVersion()}});
    RenderSystem& rs = world.addSystem(
        std::make_unique<RenderSystem>(world, display, std::move(renderer), settings));
    // Visuals and lights that woke before the system existed join now.
    for (Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            // Components that are not live are passed over; they add themselves when they become
            // live.
            if (!c->isLive()) continue;
            if (auto* visual = dynamic_cast<MeshVisual*>(c.get())) rs.addVisual(*visual);
            if (auto* light = dynamic_cast<SceneLight*>(c.get())) rs.addLight(*light);
        }
    }
    return &rs;
}

RenderSystem& installRenderer(World& world, render::Display& display,
                              const RenderSettings& settings) {
    std::string error;
    RenderSystem* rs = tryInstallRenderer(world, display, settings, error);
    if (!rs) {
        std::fputs(("clearround: the renderer could not start: " + error + "\n").c_str(), stderr);
        std::exit(1);
    }
    return *rs;
}

void registerRenderAssets(const std::filesystem::path& contentDir) {
    setRenderContentDir(contentDir);
    for (const char* kind : {MeshAsset::kKind, MaterialAsset::kKind, SkyAsset::kKind,
                             SpriteAsset::kKind, FontAsset::kKind}) {
        const std::string k = kind;
        // A scene names the same few assets hundreds of times, and checking a material or a sky
        // reads and parses its file: each name is checked once per registration. The content
        // folder does not change while the game runs.
        auto known = std::make_shared<std::map<std::string, bool, std::less<>>>();
        // The map is held by a shared pointer so that copies of the checker use the same answers.
        // Missing assets are remembered too: a file added later is noticed only after another
        // registration, which starts with an empty map.
        AssetCatalog::global().setChecker(kind, [contentDir, k, known](std::string_view name) {
            if (const auto it = known->find(name); it != known->end()) return it->second;
            const bool exists = renderAssetExists(contentDir, k, name);
            known->emplace(std::string(name), exists);
            return exists;
        });
        // Nothing is remembered here: each call goes through decodeRenderAsset() again.
        AssetCatalog::global().setDecoder(
            kind, [contentDir, k](std::string_view name, std::string& file, std::string& error) {
                return decodeRenderAsset(contentDir, k, name, file, error);
            });
    }
}

}  // namespace cr
