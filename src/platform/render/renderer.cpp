#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/render/batch_builder.h"
#include "platform/render/faceted_geometry.h"
#include "platform/render/frame_pacer.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_objects.h"
#include "platform/render/mip_chain.h"
#include "platform/render/overlay_pass.h"
#include "platform/render/scaled_target.h"
#include "platform/render/scene_shaders.h"
#include "platform/render/shader.h"
#include "platform/render/shadow_map.h"
#include "platform/render/sky_pass.h"
#include "platform/render/software_rasteriser.h"

namespace cr::render {
namespace {

// Vertex buffers, index buffer and the attribute layout of GpuVertex in one vertex array.
struct GpuGeometry {
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_INT;
    std::int64_t bytes = 0;
    bool faceted = false;  // facetedTriangles: drawn by the programs with one colour a face
};

auto attribOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The vertex array with its vertex and index buffers filled; left bound for the attributes.
// Indices of a mesh of at most 65,536 vertices (nearly all of them) go up as 16-bit numbers.
GpuGeometry uploadBuffers(const void* vertices, std::size_t vertexCount, std::size_t vertexBytes,
                          const std::vector<std::uint32_t>& indices) {
    GpuGeometry g;
    g.vao = makeVertexArray();
    g.vertices = makeBuffer();
    g.indices = makeBuffer();
    g.indexCount = GLsizei(indices.size());
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    std::size_t indexBytes = indices.size() * sizeof(std::uint32_t);
    if (vertexCount <= 65536) {
        const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
        indexBytes = narrow.size() * sizeof(std::uint16_t);
        g.indexType = GL_UNSIGNED_SHORT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), narrow.data(),
                     GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), indices.data(),
                     GL_STATIC_DRAW);
    }
    g.bytes = std::int64_t(vertexBytes + indexBytes);
    return g;
}

// Attributes 0 to 3 of a GpuVertex that starts `base` bytes into each vertex of `stride` bytes.
void describeGpuVertex(GLsizei stride, std::size_t base) {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          attribOffset(base + offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          attribOffset(base + offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          attribOffset(base + offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          attribOffset(base + offsetof(GpuVertex, colour)));
}

// Faceted geometry goes up with its corners shared (shareFacetedCorners) and is drawn by the
// programs with one colour a face; the horses' smooth bodies go up as they are.
GpuGeometry uploadGeometry(const std::vector<GpuVertex>& vertices,
                           const std::vector<std::uint32_t>& indices) {
    const bool faceted = facetedTriangles(vertices, indices);
    const IndexedVertices shared =
        faceted ? shareFacetedCorners(vertices, indices) : IndexedVertices{};
    const std::vector<GpuVertex>& v = faceted ? shared.vertices : vertices;
    GpuGeometry g = uploadBuffers(v.data(), v.size(), v.size() * sizeof(GpuVertex),
                                  faceted ? shared.indices : indices);
    describeGpuVertex(GLsizei(sizeof(GpuVertex)), 0);
    glBindVertexArray(0);
    g.faceted = faceted;
    return g;
}

// The triangles whose three indices are below `vertexCount`; a partial one at the end is dropped.
std::vector<std::uint32_t> wholeTriangles(const std::vector<std::uint32_t>& in,
                                          std::size_t vertexCount) {
    std::vector<std::uint32_t> out;
    out.reserve(in.size());
    for (std::size_t i = 0; i + 2 < in.size(); i += 3) {
        const std::uint32_t a = in[i], b = in[i + 1], c = in[i + 2];
        if (std::max({a, b, c}) < vertexCount) out.insert(out.end(), {a, b, c});
    }
    return out;
}

// A skinned vertex as the GPU sees it: GpuVertex's attributes and the bones and weights.
struct GpuSkinnedVertex {
    GpuVertex base;
    std::uint8_t bones[4];
    std::uint8_t weights[4];
};

GpuGeometry uploadSkinnedGeometry(const std::vector<GpuSkinnedVertex>& vertices,
                                  const std::vector<std::uint32_t>& indices) {
    GpuGeometry g = uploadBuffers(vertices.data(), vertices.size(),
                                  vertices.size() * sizeof(GpuSkinnedVertex), indices);
    const auto stride = GLsizei(sizeof(GpuSkinnedVertex));
    describeGpuVertex(stride, offsetof(GpuSkinnedVertex, base));
    // Bone indices as plain numbers (read with int() in the shader), weights as 0..1.
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          attribOffset(offsetof(GpuSkinnedVertex, bones)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          attribOffset(offsetof(GpuSkinnedVertex, weights)));
    glBindVertexArray(0);
    return g;
}

struct GpuMesh {
    GpuGeometry geometry;
    bool skinned = false;
    MeshData cpu;  // kept for merging into static batches
    glm::vec3 centre{0.0f};
    float radius = 0.0f;  // bounding sphere around `centre`
};

struct GpuTexture {
    GlTexture texture;
    std::int64_t bytes = 0;
};

// Bytes of a texture as uploaded: its first level, and with mipmaps every level down to 1x1.
std::int64_t textureBytes(int width, int height, int channels, bool mipmaps) {
    std::int64_t total = 0;
    for (;;) {
        total += std::int64_t(width) * height * channels;
        if (!mipmaps || (width == 1 && height == 1)) return total;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

// The geometry of a batch's part from a distance to the camera on: every item as its mesh, or
// as its far version (maybe nothing) once that distance is its farDistance or more.
struct DistanceBand {
    float from = 0.0f;
    GpuGeometry geometry;
};

struct BatchGroup {
    MaterialId material;
    Bounds bounds;
    std::vector<DistanceBand> bands;  // nearest first; the first from 0

    // The band of the bounds' nearest point to `eye`.
    const GpuGeometry& seenFrom(glm::vec3 eye) const {
        const float distance = glm::distance(eye, glm::clamp(eye, bounds.min, bounds.max));
        std::size_t b = 0;
        while (b + 1 < bands.size() && bands[b + 1].from <= distance)
            ++b;
        return bands[b].geometry;
    }
};

struct StaticBatch {
    std::vector<BatchGroup> groups;
    std::int64_t bytes() const {
        std::int64_t total = 0;
        for (const BatchGroup& g : groups)
            for (const DistanceBand& b : g.bands)
                total += b.geometry.bytes;
        return total;
    }
};

struct FontEntry {
    Font font;
    TextureId atlas;
};

struct SceneUniforms {
    int model, normalMatrix, viewProjection, shadowMatrix, colour, toLight, lightColour, skyAmbient,
        groundAmbient, cameraPosition, fogColour, fogRamp, fogMax, shadowStrength, shadowTexel,
        bones, twoSided;
};

// The scene shader variants: a ShadingKind, plus kTexturedShading with a texture, plus
// kSkinnedShading for a skinned mesh or kFacetedShading for faceted rigid geometry, plus
// kFoggedShading for a draw that reaches into the fog (SceneDraw::shading leaves it out: the
// frame's fog decides it).
enum ShadingKind { kUnlit = 0, kLit = 1, kLitShadowed = 2, kShadingKinds = 3 };
constexpr int kTexturedShading = kShadingKinds;
constexpr int kSkinnedShading = 2 * kShadingKinds;
constexpr int kFacetedShading = 4 * kShadingKinds;
constexpr int kFoggedShading = 6 * kShadingKinds;
constexpr int kScenePrograms = 12 * kShadingKinds;

// A scene variant is built on its first draw: a frame needs a few of the thirty-six.
struct SceneProgram {
    DeferredProgram deferred;
    const ShaderProgram* program = nullptr;  // set once built
    SceneUniforms u{};
};

// Values shared by every draw of the scene pass in one frame.
struct FrameUniforms {
    glm::mat4 viewProjection;
    glm::mat4 shadowMatrix;
    glm::vec3 toLight, lightColour, skyAmbient, groundAmbient, eye, fogColour;
    glm::vec4 fogRamp;
    float fogMax, shadowStrength, shadowTexel;
    float fogStart;  // depth in front of the camera where the fog begins
};

// The depth in front of the camera as a plane in the world: minus the view-space z, the view
// matrix's third row.
glm::vec4 depthRow(const glm::mat4& view) {
    return -glm::vec4(view[0][2], view[1][2], view[2][2], view[3][2]);
}

// The fog's ramp as a plane in the world: 0 at `start` in front of the camera, 1 at `end`.
glm::vec4 fogRamp(const glm::mat4& view, float start, float end) {
    const float perDepth = 1.0f / std::max(end - start, 1e-3f);
    return depthRow(view) * perDepth - glm::vec4(0.0f, 0.0f, 0.0f, start * perDepth);
}

// How much fog covers a point: the ramp clamped to 0..1, times the fog's amount past its end.
float fogAmount(const glm::vec4& ramp, float maxAmount, glm::vec3 point) {
    return glm::clamp(glm::dot(glm::vec3(ramp), point) + ramp.w, 0.0f, 1.0f) * maxAmount;
}

// What the blob pass needs of the frame's camera and fog.
struct BlobView {
    glm::mat4 viewProjection;
    Frustum frustum;
    glm::vec4 fogRamp;
    float fogMax;
    glm::vec4 depthPlane;     // depth in front of the camera (depthRow)
    float pixelsAtUnitDepth;  // on-screen pixels of a metre one metre in front of the camera
};

// One draw of the scene pass, gathered from static groups and dynamic items.
struct SceneDraw {
    const GpuGeometry* geometry;
    const Material* material;
    MaterialId materialId;
    int shading;  // ShadingKind
    glm::mat4 model;
    glm::vec4 colour;
    float eyeDistance;
    float farEdge;                     // eye distance of the far side of its bounding sphere
    const glm::vec4* bones = nullptr;  // a skinned draw's palette, three rows per bone
    int boneCount = 0;
    bool fromBatch = false;  // a static batch's part: kept in the shadow map's cache
};

// A skinned item of the frame and where its palette starts in the frame's palette store.
struct SkinnedSubmit {
    DrawItem item;
    std::size_t paletteStart;
    int boneCount;
};

}  // namespace

struct Renderer::Impl {
    Display* display = nullptr;
    RendererOptions options;
    std::vector<SceneProgram> scenePrograms;  // kScenePrograms, indexed by SceneDraw::shading
    // Built on the first shadow pass, as the scene programs are on their first draw: a scene
    // without shadows (the menu) never pays for them.
    struct DepthProgram {
        DeferredProgram deferred;
        const ShaderProgram* program = nullptr;  // set once built
        int model = -1, lightViewProjection = -1, bones = -1;
    };
    std::vector<DepthProgram> depthPrograms;  // rigid, skinned
    bool depthProgramsReady();
    std::optional<ShaderProgram> blob;
    int blobViewProjection = -1;
    std::optional<SkyPass> sky;
    std::optional<OverlayPass> overlay;
    std::optional<ShadowMap> shadowMap;
    GlTexture white;
    // Until the first frame is drawn: the driver compiles what each pass draws as it first
    // meets it, on the thread that issues the draws.
    bool firstFrame = true;
    GlVertexArray blobVao;
    GlBuffer blobBuffer;
    std::optional<FramePacer> pacer;
    ScaledTarget scaledTarget;
    // A screen without a depth buffer gets the 3D scene only through scaledTarget, at every scale.
    bool screenHasDepth = true;
    // A software rasteriser (see endFrame) is handed a frame drawn through scaledTarget in parts.
    bool softwareRasteriser = false;
    GpuMemory memory;

    SlotPool<GpuMesh, MeshId> meshes;
    SlotPool<GpuTexture, TextureId> textures;
    SlotPool<Material, MaterialId> materials;
    SlotPool<StaticBatch, StaticBatchId> batches;
    SlotPool<FontEntry, FontId> fonts;

    bool inFrame = false;
    FrameSetup setup;
    std::vector<DrawItem> draws;
    std::vector<SkinnedSubmit> skinnedDraws;
    std::vector<glm::vec4> palettes;
    std::vector<StaticBatchId> statics;
    std::uint64_t materialChanges = 0;  // materials updated or destroyed, for the shadow cache
    std::vector<BlobShadow> blobs;
    std::set<std::string> warned;

    std::function<void(const std::string&)>* warnHook = nullptr;

    void warnOnce(const std::string& message) {
        if (!warned.insert(message).second) return;
        if (warnHook && *warnHook) (*warnHook)(message);
    }

    GLuint textureName(TextureId id) {
        const GpuTexture* t = textures.get(id);
        return t ? t->texture.id() : 0;
    }

    // The scene program of a ShadingKind, built on first use; null (warned once) if it failed.
    const SceneProgram* sceneProgram(int shading);
    void collect(const Frustum& frustum, glm::vec3 eye, bool shadowed, std::vector<SceneDraw>& out,
                 FrameStats& stats, bool forShadow);
    void drawScene(std::span<const SceneDraw> list, const FrameUniforms& frame, FrameStats& stats);
    // drawScene, handed to the driver in `parts` of about equal triangle counts.
    void drawSceneInParts(std::span<const SceneDraw> list, int parts, const FrameUniforms& frame,
                          FrameStats& stats);
    bool drawShadowCasters(const std::vector<SceneDraw>& list, const glm::mat4& lightViewProj,
                           FrameStats& stats);
    // The depth pass of the casters from static batches (fromBatches) or of the others.
    void drawDepth(const std::vector<SceneDraw>& list, bool fromBatches, FrameStats& stats);
    // Sums up which static batches the frame draws, for the shadow map's cache.
    std::uint64_t staticsKey() const;
    void drawBlobs(const BlobView& view, FrameStats& stats);
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->warnHook = &warn;
}

Renderer::~Renderer() = default;

std::string Renderer::contextVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version ? version : "";
}

std::unique_ptr<Renderer> Renderer::create(Display& display, const RendererOptions& options,
                                           std::string* error) {
    display.makeCurrent();
    if (epoxy_gl_version() < 30 || (epoxy_is_desktop_gl() && epoxy_gl_version() < 43)) {
        if (error)
            *error = "OpenGL ES 3.0 is needed, the context offers version " +
                     std::to_string(epoxy_gl_version());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->display = &display;
    impl->options = options;
    impl->options.shadowMapSize = std::clamp(options.shadowMapSize, 0, 8192);
    if (!(impl->options.batchCellSize >= 1.0f)) impl->options.batchCellSize = 1.0f;
    impl->options.renderScale = 1.0f;

    const char* lighting[kShadingKinds] = {shaders::kSceneUnlit, shaders::kSceneLit,
                                           shaders::kSceneLitShadowed};
    for (int kind = 0; kind < kScenePrograms; ++kind) {
        // Both stages see the same defines: the vertex stage works out what the fragment needs.
        const bool fogged = kind >= kFoggedShading;
        const int shape = kind % kFoggedShading;
        const bool faceted = shape >= kFacetedShading;
        const bool skinned = !faceted && shape >= kSkinnedShading;
        const std::string defines =
            std::string(shaders::kSceneVersion) +
            (skinned ? shaders::kSceneSkinned : shaders::kSceneRigid) +
            (faceted ? shaders::kSceneFaceted : shaders::kSceneSmooth) +
            (shape % kSkinnedShading >= kTexturedShading ? shaders::kSceneTextured
                                                         : shaders::kSceneUntextured) +
            lighting[shape % kShadingKinds] +
            (fogged ? shaders::kSceneFogged : shaders::kSceneClear);
        impl->scenePrograms.push_back({DeferredProgram("scene", defines + shaders::kSceneVertexBody,
                                                       defines + shaders::kSceneFragmentBody)});
    }
    for (const char* skinning : {shaders::kSceneRigid, shaders::kSceneSkinned}) {
        const std::string vertex =
            std::string(shaders::kSceneVersion) + skinning + shaders::kDepthVertexBody;
        impl->depthPrograms.push_back({DeferredProgram("shadow", vertex, shaders::kDepthFragment)});
    }
    impl->blob = ShaderProgram::build("blob", shaders::kBlobVertex, shaders::kBlobFragment, error);
    if (!impl->blob) return nullptr;
    impl->sky = SkyPass::create(error);
    if (!impl->sky) return nullptr;
    impl->overlay = OverlayPass::create(error);
    if (!impl->overlay) return nullptr;
    // With shadow maps off a 1x1 map still gives the shadow sampler a valid depth texture.
    impl->shadowMap = ShadowMap::create(std::max(impl->options.shadowMapSize, 1), error);
    if (!impl->shadowMap) return nullptr;

    impl->blobViewProjection = impl->blob->uniform("uViewProjection");
    impl->pacer.emplace(options.framesInFlight);
    impl->softwareRasteriser = softwareRasteriser(currentRendererName());
    GLint screenDepth = GL_NONE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &screenDepth);
    impl->screenHasDepth = screenDepth != GL_NONE;
    impl->memory.textureBytes += impl->shadowMap->bytes();

    impl->white = makeTexture();
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, impl->white.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    impl->blobVao = makeVertexArray();
    impl->blobBuffer = makeBuffer();
    glBindVertexArray(impl->blobVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, impl->blobBuffer.id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "GL error while setting up the renderer";
        return nullptr;
    }
    auto renderer = std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
    renderer->setRenderScale(options.renderScale);
    return renderer;
}

// The opaque 3D scene drawn through the target goes to a software rasteriser in this many parts.
constexpr int kSoftwareSceneParts = 5;
// The shadow map's focus moves in steps of this fraction of its radius.
constexpr float kShadowFocusStep = 0.2f;

// ---- Resources ----

MeshId Renderer::createMesh(const MeshData& mesh) {
    std::vector<GpuVertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices)
        vertices.push_back({v.position, packNormal(v.normal), v.uv, 0xFFFFFFFFu});
    const std::vector<std::uint32_t> indices = wholeTriangles(mesh.indices, mesh.vertices.size());
    if (indices.size() != mesh.indices.size())
        impl_->warnOnce("mesh has indices out of range or a partial triangle; those were dropped");

    GpuMesh gpu;
    gpu.geometry = uploadGeometry(vertices, indices);
    gpu.cpu = mesh;
    gpu.cpu.indices = indices;
    const Bounds b = meshBounds(mesh);
    gpu.centre = (b.min + b.max) * 0.5f;
    gpu.radius = glm::length(b.max - b.min) * 0.5f;
    impl_->memory.bufferBytes += gpu.geometry.bytes;
    return impl_->meshes.add(std::move(gpu));
}

MeshId Renderer::createSkinnedMesh(const SkinnedMeshData& mesh) {
    std::vector<GpuSkinnedVertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const SkinnedVertex& v : mesh.vertices) {
        GpuSkinnedVertex g{{v.position, packNormal(v.normal), glm::vec2(0.0f), v.colour}, {}, {}};
        for (int k = 0; k < 4; ++k) {
            g.bones[k] = v.bones[std::size_t(k)];
            g.weights[k] = v.weights[std::size_t(k)];
        }
        vertices.push_back(g);
    }
    const std::vector<std::uint32_t> indices = wholeTriangles(mesh.indices, mesh.vertices.size());
    if (indices.size() != mesh.indices.size())
        impl_->warnOnce("skinned mesh has indices out of range or a partial triangle; dropped");
    GpuMesh gpu;
    gpu.geometry = uploadSkinnedGeometry(vertices, indices);
    gpu.skinned = true;
    const Bounds b = skinnedMeshBounds(mesh);
    gpu.centre = (b.min + b.max) * 0.5f;
    // Limbs swing out of the rest pose's box: a margin keeps them from being culled early.
    gpu.radius = glm::length(b.max - b.min) * 0.5f * 1.3f;
    return impl_->meshes.add(std::move(gpu));
}

void Renderer::destroyMesh(MeshId id) {
    if (const GpuMesh* mesh = impl_->meshes.get(id))
        impl_->memory.bufferBytes -= mesh->geometry.bytes;
    impl_->meshes.remove(id);
}

TextureId Renderer::createTexture(const RgbaImage& image, const TextureOptions& options,
                                  std::string* error) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        if (error) *error = "texture image is empty or its pixels do not match its size";
        return {};
    }
    if (image.width > maxSize || image.height > maxSize) {
        if (error)
            *error = "texture " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     " is larger than the GPU limit of " + std::to_string(maxSize);
        return {};
    }
    GpuTexture t{makeTexture(), textureBytes(image.width, image.height, 4, options.mipmaps)};
    glBindTexture(GL_TEXTURE_2D, t.texture.id());
    if (options.mipmaps) {
        uploadMipmapped(GL_RGBA8, GL_RGBA, image.width, image.height, 4, image.pixels);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
    }
    const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint mag = options.smooth ? GL_LINEAR : GL_NEAREST;
    GLint min = mag;
    // Filtered within the nearer mip level only: half the texel reads of blending two levels, on
    // the ground, which covers most of the screen, the dearest reads of a frame; the box-filtered
    // levels keep the step between two levels out of sight on the sand and the grass.
    if (options.mipmaps)
        min = options.smooth ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    setSampling(min, mag, wrap, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    impl_->memory.textureBytes += t.bytes;
    return impl_->textures.add(std::move(t));
}

TextureId Renderer::loadTexture(const std::string& path, const TextureOptions& options,
                                std::string* error) {
    auto image = loadImageFile(path, error);
    if (!image) return {};
    return createTexture(*image, options, error);
}

void Renderer::destroyTexture(TextureId id) {
    if (const GpuTexture* t = impl_->textures.get(id)) impl_->memory.textureBytes -= t->bytes;
    impl_->textures.remove(id);
}

MaterialId Renderer::createMaterial(const Material& material) {
    return impl_->materials.add(material);
}

bool Renderer::updateMaterial(MaterialId id, const Material& material) {
    Material* m = impl_->materials.get(id);
    if (!m) return false;
    *m = material;
    ++impl_->materialChanges;  // a static batch's part may cast or stop casting
    return true;
}

void Renderer::destroyMaterial(MaterialId id) {
    impl_->materials.remove(id);
    ++impl_->materialChanges;
}

StaticBatchId Renderer::createStaticBatch(std::span<const StaticItem> items) {
    // One part per material and ground cell, so parts of the course out of view are culled; a
    // part whose items have far versions is built once per distance band, from each distance at
    // which one of them turns, so the part stays one draw.
    struct Placed {
        const StaticItem* item;
        const GpuMesh* mesh;
        const GpuMesh* far;  // none: nothing drawn from farDistance on
        float farDistance;   // 0: the mesh at every distance
    };
    using Key = std::tuple<std::uint32_t, int, int>;
    std::map<Key, std::vector<Placed>> groups;
    const float cell = impl_->options.batchCellSize;
    int skipped = 0;
    for (const StaticItem& item : items) {
        const GpuMesh* mesh = impl_->meshes.get(item.mesh);
        if (!mesh || !impl_->materials.get(item.material)) {
            ++skipped;
            continue;
        }
        const float farDistance = farDistanceOrNever(item.farDistance);
        const glm::vec3 centre = glm::vec3(item.model * glm::vec4(mesh->centre, 1.0f));
        groups[Key{item.material.value, int(std::floor(centre.x / cell)),
                   int(std::floor(centre.z / cell))}]
            .push_back({&item, mesh, impl_->meshes.get(item.farMesh), farDistance});
    }
    if (skipped > 0)
        impl_->warnOnce("static batch: " + std::to_string(skipped) +
                        " item(s) with an unknown mesh or material were left out");
    StaticBatch batch;
    for (const auto& [key, placed] : groups) {
        std::vector<float> from = {0.0f};
        for (const Placed& p : placed)
            if (p.farDistance > 0.0f) from.push_back(p.farDistance);
        std::sort(from.begin(), from.end());
        from.erase(std::unique(from.begin(), from.end()), from.end());
        BatchGroup group{MaterialId{std::get<0>(key)}, {}, {}};
        for (float start : from) {
            MergedGeometry merged;
            for (const Placed& p : placed) {
                const bool far = p.farDistance > 0.0f && p.farDistance <= start;
                if (const GpuMesh* m = far ? p.far : p.mesh)
                    appendPlaced(merged, m->cpu, p.item->model, p.item->colour);
            }
            if (start == 0.0f) group.bounds = merged.bounds;
            group.bands.push_back({start, merged.indices.empty()
                                              ? GpuGeometry{}
                                              : uploadGeometry(merged.vertices, merged.indices)});
        }
        if (!group.bands.empty() && group.bands.front().geometry.indexCount > 0)
            batch.groups.push_back(std::move(group));
    }
    impl_->memory.bufferBytes += batch.bytes();
    return impl_->batches.add(std::move(batch));
}

void Renderer::destroyStaticBatch(StaticBatchId id) {
    if (const StaticBatch* b = impl_->batches.get(id)) impl_->memory.bufferBytes -= b->bytes();
    impl_->batches.remove(id);
}

FontId Renderer::createFont(Font font) {
    GpuTexture atlas{makeTexture(), textureBytes(font.atlasWidth(), font.atlasHeight(), 1, true)};
    glBindTexture(GL_TEXTURE_2D, atlas.texture.id());
    uploadMipLevels(GL_R8, GL_RED, font.atlasLevels());
    // Coverage in red becomes white with that alpha, so text shares the overlay shader.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    setSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    impl_->memory.textureBytes += atlas.bytes;
    const TextureId atlasId = impl_->textures.add(std::move(atlas));
    return impl_->fonts.add({std::move(font), atlasId});
}

FontId Renderer::loadFont(const std::string& path, std::string* error) {
    auto font = Font::load(path, error);
    if (!font) return {};
    return createFont(std::move(*font));
}

const Font* Renderer::font(FontId id) const {
    const FontEntry* entry = impl_->fonts.get(id);
    return entry ? &entry->font : nullptr;
}

// ---- Frame ----

void Renderer::beginFrame(const FrameSetup& setup) {
    if (impl_->inFrame) impl_->warnOnce("beginFrame called twice without endFrame");
    impl_->inFrame = true;
    impl_->setup = setup;
    impl_->draws.clear();
    impl_->skinnedDraws.clear();
    impl_->palettes.clear();
    impl_->statics.clear();
    impl_->blobs.clear();
    impl_->overlay->clear();
}

void Renderer::submit(const DrawItem& item) {
    if (!impl_->inFrame) return impl_->warnOnce("submit outside beginFrame/endFrame ignored");
    impl_->draws.push_back(item);
}

void Renderer::submitSkinned(const DrawItem& item, std::span<const glm::vec4> palette) {
    if (!impl_->inFrame)
        return impl_->warnOnce("submitSkinned outside beginFrame/endFrame ignored");
    const int bones = int(std::min<std::size_t>(palette.size() / 3, std::size_t(kMaxBones)));
    impl_->skinnedDraws.push_back({item, impl_->palettes.size(), bones});
    impl_->palettes.insert(impl_->palettes.end(), palette.begin(), palette.begin() + bones * 3);
}

void Renderer::submitStatic(StaticBatchId batch) {
    if (!impl_->inFrame) return impl_->warnOnce("submitStatic outside beginFrame/endFrame ignored");
    impl_->statics.push_back(batch);
}

void Renderer::submitBlobShadow(const BlobShadow& blob) {
    if (!impl_->inFrame) return impl_->warnOnce("blob shadow outside beginFrame/endFrame ignored");
    impl_->blobs.push_back(blob);
}

void Renderer::drawRect(const OverlayRect& rect) {
    if (!impl_->inFrame) return impl_->warnOnce("drawRect outside beginFrame/endFrame ignored");
    impl_->overlay->addRect(rect);
}

void Renderer::drawText(std::string_view utf8, glm::vec2 position, const TextStyle& style) {
    if (!impl_->inFrame) return impl_->warnOnce("drawText outside beginFrame/endFrame ignored");
    const FontEntry* entry = impl_->fonts.get(style.font);
    if (!entry) return impl_->warnOnce("drawText with an unknown font ignored");
    impl_->overlay->addText(entry->font, entry->atlas, utf8, position, style);
}

glm::vec2 Renderer::measureText(std::string_view utf8, const TextStyle& style) const {
    const FontEntry* entry = impl_->fonts.get(style.font);
    return entry ? entry->font.measure(utf8, style.pixelSize) : glm::vec2(0.0f);
}

void Renderer::Impl::collect(const Frustum& frustum, glm::vec3 eye, bool shadowed,
                             std::vector<SceneDraw>& out, FrameStats& stats, bool forShadow) {
    auto shadingOf = [shadowed](const Material& m) {
        return (!m.lit     ? kUnlit
                : shadowed ? kLitShadowed
                           : kLit) +
               (m.texture.valid() ? kTexturedShading : 0);
    };
    for (StaticBatchId id : statics) {
        StaticBatch* batch = batches.get(id);
        if (!batch) {
            warnOnce("submitStatic with an unknown batch ignored");
            continue;
        }
        for (const BatchGroup& g : batch->groups) {
            const Material* m = materials.get(g.material);
            if (!m || (forShadow && (!m->castsShadow || m->transparent))) continue;
            if (!frustum.intersectsBox(g.bounds)) {
                if (!forShadow) ++stats.culled;
                continue;
            }
            const GpuGeometry& geometry = g.seenFrom(eye);
            if (geometry.indexCount == 0) continue;  // too far for anything of it to be drawn
            const glm::vec3 centre = (g.bounds.min + g.bounds.max) * 0.5f;
            const float distance = glm::length(centre - eye);
            const float radius = glm::length(g.bounds.max - g.bounds.min) * 0.5f;
            const int faceted = geometry.faceted ? kFacetedShading : 0;
            out.push_back({&geometry, m, g.material, shadingOf(*m) + faceted, glm::mat4(1.0f),
                           glm::vec4(1.0f), distance, distance + radius});
            out.back().fromBatch = true;
        }
    }
    const std::size_t rigidCount = draws.size();
    for (std::size_t i = 0; i < rigidCount + skinnedDraws.size(); ++i) {
        const bool fromSkinned = i >= rigidCount;
        const DrawItem& item = fromSkinned ? skinnedDraws[i - rigidCount].item : draws[i];
        const GpuMesh* near = meshes.get(item.mesh);
        const Material* m = materials.get(item.material);
        if (!near || !m) {
            warnOnce("submit with an unknown mesh or material ignored");
            continue;
        }
        if (forShadow && (!m->castsShadow || m->transparent)) continue;
        const glm::vec3 centre = glm::vec3(item.model * glm::vec4(near->centre, 1.0f));
        const float scale =
            std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                      glm::length(glm::vec3(item.model[2]))});
        const float radius = near->radius * scale;
        if (!frustum.intersectsSphere(centre, radius)) {
            if (!forShadow) ++stats.culled;
            continue;
        }
        const float distance = glm::length(centre - eye);
        const bool far = item.farDistance > 0.0f && distance - radius >= item.farDistance;
        const GpuMesh* mesh = far ? meshes.get(item.farMesh) : near;
        if (!mesh) continue;  // nothing of it drawn this far away
        const glm::vec4* bones = nullptr;
        int boneCount = 0;
        if (mesh->skinned) {
            if (!fromSkinned) {
                warnOnce("a skinned mesh submitted without a pose ignored");
                continue;
            }
            const SkinnedSubmit& s = skinnedDraws[i - rigidCount];
            bones = palettes.data() + s.paletteStart;
            boneCount = s.boneCount;
        }
        const int shading = shadingOf(*m) + (mesh->skinned            ? kSkinnedShading
                                             : mesh->geometry.faceted ? kFacetedShading
                                                                      : 0);
        out.push_back({&mesh->geometry, m, item.material, shading, item.model, item.colour,
                       distance, distance + radius, bones, boneCount});
    }
}

bool Renderer::Impl::depthProgramsReady() {
    for (DepthProgram& p : depthPrograms) {
        if (p.program) continue;
        std::string error;
        const ShaderProgram* s = p.deferred.get(&error);
        if (!s) {
            warnOnce("a shadow program could not be built; shadows are off: " + error);
            return false;
        }
        p.model = s->uniform("uModel");
        p.lightViewProjection = s->uniform("uLightViewProjection");
        p.bones = s->uniform("uBones");
        p.program = s;
    }
    return true;
}

bool Renderer::Impl::drawShadowCasters(const std::vector<SceneDraw>& list,
                                       const glm::mat4& lightViewProj, FrameStats& stats) {
    if (!depthProgramsReady()) return false;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides cast (thin planks and flags); the offset keeps lit faces from shadowing
    // themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    for (const DepthProgram& p : depthPrograms) {
        glUseProgram(p.program->id());
        glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    }
    // The static batches' casters are drawn into the cache only when it does not hold them for
    // this view yet; the map starts each frame as a copy of it, and what moves is drawn over.
    const bool anyStatic =
        std::any_of(list.begin(), list.end(), [](const SceneDraw& d) { return d.fromBatch; });
    if (anyStatic) {
        const std::uint64_t key = staticsKey();
        if (!shadowMap->cacheHolds(lightViewProj, key)) {
            shadowMap->beginCacheRender(lightViewProj, key);
            drawDepth(list, true, stats);
        }
        shadowMap->beginRenderOverCache();
    } else {
        shadowMap->beginRender();
    }
    drawDepth(list, false, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void Renderer::Impl::drawDepth(const std::vector<SceneDraw>& list, bool fromBatches,
                               FrameStats& stats) {
    const DepthProgram* current = nullptr;
    for (const SceneDraw& d : list) {
        if (d.fromBatch != fromBatches) continue;
        const DepthProgram& p = depthPrograms[d.bones ? 1 : 0];
        if (&p != current) {
            glUseProgram(p.program->id());
            current = &p;
        }
        if (d.bones && d.boneCount > 0)
            glUniform4fv(p.bones, d.boneCount * 3, glm::value_ptr(d.bones[0]));
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
        glBindVertexArray(d.geometry->vao.id());
        glDrawElements(GL_TRIANGLES, d.geometry->indexCount, d.geometry->indexType, nullptr);
        ++stats.drawCalls;
        stats.triangles += d.geometry->indexCount / 3;
    }
}

std::uint64_t Renderer::Impl::staticsKey() const {
    // FNV-1a over the frame's batch handles: a batch made, destroyed or left out changes it (a
    // handle's generation tells a new batch in an old slot apart); so does a material changed
    // or destroyed, since that decides which parts cast.
    std::uint64_t key = 14695981039346656037ull ^ materialChanges;
    for (StaticBatchId id : statics) {
        key ^= id.value;
        key *= 1099511628211ull;
    }
    return key;
}

const SceneProgram* Renderer::Impl::sceneProgram(int shading) {
    SceneProgram& p = scenePrograms[std::size_t(shading)];
    if (p.program) return &p;
    std::string error;
    const ShaderProgram* s = p.deferred.get(&error);
    if (!s) {
        warnOnce("a scene program could not be built; its draws are skipped: " + error);
        return nullptr;
    }
    p.u = {
        s->uniform("uModel"),          s->uniform("uNormalMatrix"),   s->uniform("uViewProjection"),
        s->uniform("uShadowMatrix"),   s->uniform("uColour"),         s->uniform("uToLight"),
        s->uniform("uLightColour"),    s->uniform("uSkyAmbient"),     s->uniform("uGroundAmbient"),
        s->uniform("uCameraPosition"), s->uniform("uFogColour"),      s->uniform("uFogRamp"),
        s->uniform("uFogMax"),         s->uniform("uShadowStrength"), s->uniform("uShadowTexel"),
        s->uniform("uBones"),          s->uniform("uTwoSided")};
    glUseProgram(s->id());
    glUniform1i(s->uniform("uTexture"), 0);
    glUniform1i(s->uniform("uShadowMap"), 1);
    p.program = s;
    return &p;
}

void Renderer::Impl::drawScene(std::span<const SceneDraw> list, const FrameUniforms& frame,
                               FrameStats& stats) {
    int current = -1;
    bool prepared[kScenePrograms] = {};
    const Material* bound = nullptr;
    for (const SceneDraw& d : list) {
        // Most of a course is nearer than the fog's start: nothing of a draw whose far edge is
        // is fogged (no point is deeper in front of the camera than it is far from it), so its
        // pixels skip the fog.
        const int shading =
            d.shading + (frame.fogMax > 0.0f && d.farEdge > frame.fogStart ? kFoggedShading : 0);
        const SceneProgram* built = sceneProgram(shading);
        if (!built) continue;
        const SceneProgram& p = *built;
        const SceneUniforms& u = p.u;
        if (shading != current) {
            glUseProgram(p.program->id());
            current = shading;
            bound = nullptr;
            if (!prepared[current]) {
                // Frame-wide values, once per program per frame; programs keep them.
                glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE,
                                   glm::value_ptr(frame.viewProjection));
                glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame.shadowMatrix));
                glUniform3fv(u.toLight, 1, glm::value_ptr(frame.toLight));
                glUniform3fv(u.lightColour, 1, glm::value_ptr(frame.lightColour));
                glUniform3fv(u.skyAmbient, 1, glm::value_ptr(frame.skyAmbient));
                glUniform3fv(u.groundAmbient, 1, glm::value_ptr(frame.groundAmbient));
                glUniform3fv(u.cameraPosition, 1, glm::value_ptr(frame.eye));
                glUniform3fv(u.fogColour, 1, glm::value_ptr(frame.fogColour));
                glUniform4fv(u.fogRamp, 1, glm::value_ptr(frame.fogRamp));
                glUniform1f(u.fogMax, frame.fogMax);
                glUniform1f(u.shadowStrength, frame.shadowStrength);
                glUniform1f(u.shadowTexel, frame.shadowTexel);
                prepared[current] = true;
            }
        }
        const Material& m = *d.material;
        if (&m != bound) {
            const GLuint texture = textureName(m.texture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture ? texture : white.id());
            if (m.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glUniform1f(u.twoSided, m.doubleSided ? 1.0f : 0.0f);
            bound = &m;
        }
        const glm::vec4 colour = m.baseColour * d.colour;
        glUniform4fv(u.colour, 1, glm::value_ptr(colour));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(d.model));
        if (d.bones && d.boneCount > 0)
            glUniform4fv(u.bones, d.boneCount * 3, glm::value_ptr(d.bones[0]));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        // Meshes are clockwise from outside; a mirroring matrix turns that around.
        glFrontFace(glm::determinant(glm::mat3(d.model)) < 0.0f ? GL_CCW : GL_CW);
        glBindVertexArray(d.geometry->vao.id());
        glDrawElements(GL_TRIANGLES, d.geometry->indexCount, d.geometry->indexType, nullptr);
        ++stats.drawCalls;
        stats.triangles += d.geometry->indexCount / 3;
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

void Renderer::Impl::drawSceneInParts(std::span<const SceneDraw> list, int parts,
                                      const FrameUniforms& frame, FrameStats& stats) {
    std::size_t total = 0;
    for (const SceneDraw& d : list)
        total += std::size_t(d.geometry->indexCount);
    std::size_t begin = 0, drawn = 0;
    int handedOver = 0;
    for (std::size_t i = 0; i < list.size() && handedOver + 1 < parts; ++i) {
        drawn += std::size_t(list[i].geometry->indexCount);
        if (drawn * std::size_t(parts) >= total * std::size_t(handedOver + 1)) {
            drawScene(list.subspan(begin, i + 1 - begin), frame, stats);
            glFlush();
            begin = i + 1;
            ++handedOver;
        }
    }
    drawScene(list.subspan(begin), frame, stats);
}

void Renderer::Impl::drawBlobs(const BlobView& view, FrameStats& stats) {
    // Blobs cover few pixels (mostly thin strips under fences, partly hidden by them), so a
    // course's few hundred cost by their triangles: a quad each, and only those that can be seen.
    std::vector<float> stream;
    stream.reserve(blobs.size() * 6 * 6);
    for (const BlobShadow& b : blobs) {
        if (b.radii.x <= 0.0f || b.radii.y <= 0.0f || b.strength <= 0.0f) continue;
        const float reach = glm::length(b.radii);  // to the quad's corners
        if (!view.frustum.intersectsSphere(b.centre, reach)) continue;
        // The ground under it is faded into the fog as much as its centre; the blob fades alike,
        // and one lost in it, or smaller than a pixel, is left out.
        const float fog = fogAmount(view.fogRamp, view.fogMax, b.centre);
        const float strength = std::min(b.strength, 1.0f) * (1.0f - fog);
        const float depth = glm::dot(glm::vec3(view.depthPlane), b.centre) + view.depthPlane.w;
        const float across = std::max(b.radii.x, b.radii.y) * view.pixelsAtUnitDepth;
        if (strength < 0.5f / 255.0f || across < depth) continue;
        const float c = std::cos(b.yawRadians), s = std::sin(b.yawRadians);
        // Turning by yaw about +y takes +z towards +x, as for every object in the game.
        const glm::vec3 axisX(c * b.radii.x, 0.0f, -s * b.radii.x);
        const glm::vec3 axisZ(s * b.radii.y, 0.0f, c * b.radii.y);
        const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& k : corners) {
            const glm::vec3 p = b.centre + axisX * k.x + axisZ * k.y;
            stream.insert(stream.end(), {p.x, p.y, p.z, k.x, k.y, strength});
        }
    }
    if (stream.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Pulled towards the camera so the blob wins over the ground it lies on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -8.0f);
    glUseProgram(blob->id());
    glUniformMatrix4fv(blobViewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glBindVertexArray(blobVao.id());
    glBindBuffer(GL_ARRAY_BUFFER, blobBuffer.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stream.size() * sizeof(float)), stream.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(stream.size() / 6));
    ++stats.drawCalls;
    stats.triangles += int(stream.size() / 18);
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

FrameStats Renderer::endFrame() {
    Impl& r = *impl_;
    FrameStats stats;
    if (!r.inFrame) {
        r.warnOnce("endFrame without beginFrame");
        return stats;
    }
    r.inFrame = false;
    const FrameSetup& setup = r.setup;
    const glm::ivec2 size = r.display->drawableSize();
    if (size.x <= 0 || size.y <= 0) return stats;  // minimised: nothing to draw into
    r.pacer->beginGpuWork();

    const glm::mat4 view = viewMatrix(setup.camera);
    const glm::mat4 projection = projectionMatrix(setup.camera, float(size.x) / float(size.y));
    const glm::mat4 viewProjection = projection * view;
    const glm::vec3 eye = glm::vec3(setup.camera.world[3]);

    // Shadow map from the sun.
    bool shadows = r.options.shadowMapSize > 0 && setup.shadows.enabled &&
                   setup.shadows.strength > 0.0f && setup.light.direction.y < 0.0f;
    glm::mat4 shadowMatrix(1.0f);  // read only by the shadowed program
    std::vector<SceneDraw> casters;
    glm::mat4 lightViewProj(1.0f);
    if (shadows) {
        // The focus moves in steps, so the light's view, and the cache of what stands still
        // with it, hold for many frames; the map reaches a step further to cover the same ground.
        const float step = setup.shadows.radius * kShadowFocusStep;
        lightViewProj = shadowViewProjection(setup.light.direction,
                                             steadyShadowFocus(setup.shadows.focus, step),
                                             setup.shadows.radius + step, r.shadowMap->size());
        r.collect(Frustum(lightViewProj), eye, true, casters, stats, true);
        shadows = !casters.empty();  // nothing casts: skip the pass and the lookups
    }
    if (shadows) shadows = r.drawShadowCasters(casters, lightViewProj, stats);
    if (shadows) {
        // Clip space -1..1 to texture space 0..1.
        glm::mat4 bias(0.5f);
        bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        shadowMatrix = bias * lightViewProj;
    }

    // The 3D scene: into the smaller target at a render scale below 1, into one of the screen's
    // size on a screen without a depth buffer, else onto the screen.
    const glm::ivec2 sceneSize =
        glm::max(glm::ivec2(glm::round(glm::vec2(size) * r.options.renderScale)), glm::ivec2(1));
    const bool scaled = (sceneSize != size || !r.screenHasDepth) && r.scaledTarget.bind(sceneSize);
    if (!scaled && !r.screenHasDepth)
        r.warnOnce("the 3D scene has no target of its own and the screen no depth buffer");
    if (!scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
    }
    glDepthMask(GL_TRUE);
    // Under the sky's drawn part is the colour the sky has there.
    const glm::vec4 clear =
        setup.drawSky ? glm::vec4(SkyPass::clearColour(setup.sky), 1.0f) : setup.clearColour;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<SceneDraw> visible;
    r.collect(Frustum(viewProjection), eye, shadows, visible, stats, false);
    std::vector<SceneDraw> opaque, transparent;
    for (const SceneDraw& d : visible)
        (d.material->transparent ? transparent : opaque).push_back(d);
    // Opaque near to far by the far side of their bounds, so the depth test rejects hidden
    // pixels before they are shaded and the large ground, whose far side is the farthest, comes
    // last over what stands on it. Transparent far to near.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const SceneDraw& a, const SceneDraw& b) { return a.farEdge < b.farEdge; });
    std::stable_sort(
        transparent.begin(), transparent.end(),
        [](const SceneDraw& a, const SceneDraw& b) { return a.eyeDistance > b.eyeDistance; });

    FrameUniforms frame;
    frame.viewProjection = viewProjection;
    frame.shadowMatrix = shadowMatrix;
    frame.toLight = -setup.light.direction;
    frame.toLight =
        glm::length(frame.toLight) > 1e-6f ? glm::normalize(frame.toLight) : glm::vec3(0, 1, 0);
    frame.lightColour = setup.light.colour;
    frame.skyAmbient = setup.ambient.skyColour;
    frame.groundAmbient = setup.ambient.groundColour;
    frame.eye = eye;
    frame.fogColour = setup.fog.colour;
    frame.fogRamp = fogRamp(view, setup.fog.start, setup.fog.end);
    frame.fogStart = setup.fog.start;
    frame.fogMax = setup.fog.enabled ? glm::clamp(setup.fog.maxAmount, 0.0f, 1.0f) : 0.0f;
    frame.shadowStrength = glm::clamp(setup.shadows.strength, 0.0f, 1.0f);
    frame.shadowTexel = 1.0f / float(r.shadowMap->size());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.shadowMap->depthTexture());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // In the first frame each pass is handed to the driver as soon as it is issued, so that a
    // software rasteriser's threads fill it in while the next pass is being compiled; in later
    // frames, with nothing left to compile, the whole frame goes at once.
    const bool handOverEachPass = r.firstFrame;
    r.firstFrame = false;
    // A software rasteriser finishes a scene drawn into the target before the stretch may read
    // it, so its threads would stand idle while the whole scene is binned; handed over in parts,
    // they fill in the first ones meanwhile. (A GPU gains nothing, a tiled one would reload.)
    const int parts = scaled && r.softwareRasteriser && !handOverEachPass ? kSoftwareSceneParts : 1;
    r.drawSceneInParts(opaque, parts, frame, stats);
    if (handOverEachPass) glFlush();

    if (const int sky =
            setup.drawSky ? r.sky->draw(setup.sky, view, projection, setup.timeSeconds) : 0;
        sky > 0) {
        ++stats.drawCalls;
        stats.triangles += sky;
        if (handOverEachPass) glFlush();
    }
    r.drawBlobs({viewProjection, Frustum(viewProjection), frame.fogRamp, frame.fogMax,
                 depthRow(view), projection[1][1] * 0.5f * float(sceneSize.y)},
                stats);
    if (handOverEachPass) glFlush();

    if (!transparent.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        r.drawScene(transparent, frame, stats);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (scaled) r.scaledTarget.showOnScreen(size, r.softwareRasteriser);

    stats.drawCalls += r.overlay->draw(
        size, [&r](TextureId id) { return r.textureName(id); }, r.white.id());
    r.pacer->endGpuWork();
    r.overlay->clear();
    r.draws.clear();
    r.skinnedDraws.clear();
    r.palettes.clear();
    r.statics.clear();
    r.blobs.clear();
    return stats;
}

RgbImage Renderer::readScreen() const {
    const glm::ivec2 size = impl_->display->drawableSize();
    if (size.x <= 0 || size.y <= 0) return {};
    std::vector<std::uint8_t> rgba(std::size_t(size.x) * std::size_t(size.y) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return {};
    return rgbFromBottomUpRgba(size.x, size.y, rgba);
}

void Renderer::finish() {
    glFinish();
}

void Renderer::framePresented() {
    impl_->pacer->framePresented();
}

std::optional<double> Renderer::lastGpuMilliseconds() const {
    return impl_->pacer->lastGpuMilliseconds();
}

int Renderer::framesQueued() const {
    return impl_->pacer->framesQueued();
}

GpuMemory Renderer::memory() const {
    GpuMemory m = impl_->memory;
    m.textureBytes += impl_->scaledTarget.bytes();
    return m;
}

void Renderer::setRenderScale(float scale) {
    impl_->options.renderScale =
        std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

float Renderer::renderScale() const {
    return impl_->options.renderScale;
}

}  // namespace cr::render
