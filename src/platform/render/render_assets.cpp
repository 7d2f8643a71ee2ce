/*
 * Finds render assets by kind and name under a content folder and turns them into renderer ids.
 * The RenderAssets lookups share one pattern: look in a map, otherwise check the name, load,
 * report a failure and store the result. Failures are stored as well, so a broken asset is
 * reported once and not loaded again at the next request. renderAssetExists and decodeRenderAsset
 * test assets without a renderer, through the same path and parsing helpers. Fonts take two steps:
 * bakeFont makes the data, and adoptFont registers it with the renderer.
 */
#include "platform/render/render_assets.h"

#include <system_error>

#include "platform/core/asset_ref.h"
#include "platform/core/content_folder.h"
#include "platform/render/file_bytes.h"
#include "platform/render/image.h"
#include "platform/render/material_file.h"
#include "platform/render/mesh_obj.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_file.h"
#include "platform/render/sky_file.h"
#include "platform/storage/durable_file.h"

namespace cr {

namespace {

// Being local to the function, the slot is built on first use, so code that runs during static
// initialisation can reach it too. Empty means that no folder has been set.
std::optional<std::filesystem::path>& dirSlot() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

bool endsWith(std::string_view s, std::string_view tail) {
    // The size test must come first: for a shorter `s` the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// folder/NAME.ext; a name that already ends in .ext is taken as the file name.
std::filesystem::path fileFor(const std::filesystem::path& dir, std::string_view folder,
                              std::string_view name, std::string_view ext) {
    std::string file(name);
    // The extension is appended, not swapped in, so a dot inside a name survives: "oak.v2" with
    // ".json" becomes "oak.v2.json".
    if (!endsWith(name, ext)) file += ext;
    return dir / folder / file;
}

bool isFile(const std::filesystem::path& path) {
    // With an error code the call does not throw; a path that cannot be examined simply counts as
    // no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Small text assets (materials, skies) are read whole; anything bigger is not one of them.
constexpr std::size_t kMaxTextAsset = 64 * 1024;

bool readText(const std::filesystem::path& path, std::string& out, std::string& error) {
    return storage::readRegularFile(path, kMaxTextAsset, out, error);
}

// On false, `error` says why and `spec` is not to be relied on. Only parse errors get the path put
// in front here; read errors pass through as readRegularFile wrote them.
bool loadMaterialSpec(const std::filesystem::path& dir, std::string_view name,
                      render::MaterialSpec& spec, std::string& error) {
    const auto path = fileFor(dir, "materials", name, ".json");
    std::string text;
    if (!readText(path, text, error)) return false;
    if (!render::parseMaterialFile(text, spec, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// Follows the same contract as loadMaterialSpec: `sky` counts only when the result is true.
bool loadSkyStyle(const std::filesystem::path& dir, std::string_view name, render::SkyStyle& sky,
                  std::string& error) {
    const auto path = fileFor(dir, "skies", name, ".json");
    std::string text;
    if (!readText(path, text, error)) return false;
    if (!render::parseSkyFile(text, sky, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

// No value means that the name is not a built-in shape, which sends RenderAssets::mesh on to look
// for an .obj file. The names here must match those in isBuiltInMesh.
std::optional<render::MeshData> builtInMesh(std::string_view name) {
    using namespace render;
    if (name == "box") return makeBox({1.0f, 1.0f, 1.0f});
    if (name == "cylinder") return makeCylinder(0.5f, 1.0f, 20);
    if (name == "sphere") return makeSphere(0.5f, 20, 12);
    if (name == "capsule") return makeCapsule(0.5f, 2.0f, 16, 5);
    if (name == "cone") return makeCone(0.5f, 1.0f, 20);
    if (name == "plane") return makePlane({1.0f, 1.0f});
    return std::nullopt;
}

}  // namespace

// A folder set by setRenderContentDir wins over contentFolder(). A RenderAssets object holds the
// folder it was constructed with, so a later change here does not reach it.
std::filesystem::path renderContentDir() {
    return dirSlot() ? *dirSlot() : contentFolder();
}

void setRenderContentDir(const std::filesystem::path& dir) {
    dirSlot() = dir;
}

// A shape added to builtInMesh has to be added here as well, or renderAssetExists would deny a
// mesh that RenderAssets::mesh can draw.
bool isBuiltInMesh(std::string_view name) {
    return name == "box" || name == "cylinder" || name == "sphere" || name == "capsule" ||
           name == "cone" || name == "plane";
}

// How much is checked depends on the kind: materials and skies must be read and parsed, while the
// other kinds need only a built-in name or a file in place. An unknown kind gives false, and the
// reason for a failure is dropped.
bool renderAssetExists(const std::filesystem::path& dir, std::string_view kind,
                       std::string_view name) {
    std::string error;
    if (kind == "mesh")
        return isBuiltInMesh(name) || isFile(fileFor(dir, "meshes", name, ".obj")) ||
               render::skinnedMeshFileExists(dir, name);
    if (kind == "material") {
        render::MaterialSpec spec;
        return loadMaterialSpec(dir, name, spec, error);
    }
    if (kind == "sky") {
        render::SkyStyle sky;
        return loadSkyStyle(dir, name, sky, error);
    }
    if (kind == "sprite") return isFile(fileFor(dir, "sprites", name, ".png"));
    if (kind == "font") return isFile(fileFor(dir, "fonts", name, ".ttf"));
    return false;
}

// Goes further than renderAssetExists by decoding the asset in full and throwing the result away.
// `file` is set before decoding, so it names the culprit on failure too, relative to `dir` with
// forward slashes, as in "materials/oak.json". Built-in meshes have no file and leave both outputs
// untouched.
bool decodeRenderAsset(const std::filesystem::path& dir, std::string_view kind,
                       std::string_view name, std::string& file, std::string& error) {
    if (kind == "mesh" && isBuiltInMesh(name)) return true;
    if (kind == "mesh" && render::skinnedMeshFileExists(dir, name)) {
        const auto path = fileFor(dir, "meshes", name, ".skin");
        file = path.lexically_relative(dir).generic_string();
        const render::SkinnedMeshResult skinned = render::loadSkinnedMeshFile(path.string());
        error = dropPathPrefix(skinned.error, path.string());
        return skinned.ok();
    }
    // Built once, on the first call that gets this far. The string_view keys and values point at
    // literals, which live as long as the program.
    static const std::map<std::string_view, std::pair<std::string_view, std::string_view>> kPlaces =
        {{"mesh", {"meshes", ".obj"}},
         {"material", {"materials", ".json"}},
         {"sky", {"skies", ".json"}},
         {"sprite", {"sprites", ".png"}},
         {"font", {"fonts", ".ttf"}}};
    const auto place = kPlaces.find(kind);
    // A kind without a place here has nothing to decode and passes, whereas renderAssetExists
    // answers false for it.
    if (place == kPlaces.end()) return true;
    const auto path = fileFor(dir, place->second.first, name, place->second.second);
    file = path.lexically_relative(dir).generic_string();
    bool ok = false;
    if (kind == "mesh") {
        ok = render::loadObjMesh(path.string(), &error).has_value();
    } else if (kind == "material") {
        render::MaterialSpec spec;
        ok = loadMaterialSpec(dir, name, spec, error);
    } else if (kind == "sky") {
        render::SkyStyle sky;
        ok = loadSkyStyle(dir, name, sky, error);
    } else if (kind == "sprite") {
        ok = render::loadImageFile(path.string(), &error).has_value();
    } else {
        // Fonts are the one kind in kPlaces left for this branch; a new kind added there needs a
        // branch of its own above.
        ok = render::Font::load(path.string(), &error).has_value();
    }
    // loadMaterialSpec and loadSkyStyle put the full path before a parse error, and `file` already
    // carries the location.
    if (!ok) error = dropPathPrefix(std::move(error), path.string());
    return ok;
}

RenderAssets::RenderAssets(render::Renderer& renderer, std::filesystem::path dir,
                           std::function<void(const std::string&)> log)
    : renderer_(renderer), dir_(std::move(dir)), log_(std::move(log)) {}

void RenderAssets::report(const std::string& what) {
    // The log callback is optional; calling an empty std::function would throw.
    if (log_) log_("warning: " + what);
}

// Null means that there is nothing to draw: an empty name, or a mesh that failed now or earlier. A
// skinned file comes first, then a built-in shape, then an .obj file, so a skinned file named
// "box" replaces the built-in box.
const RenderAssets::Mesh* RenderAssets::mesh(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = meshes_.find(name); it != meshes_.end())
        return it->second.id.valid() ? &it->second : nullptr;
    Mesh& entry = meshes_[name];  // a failure is remembered as an empty entry
    if (render::skinnedMeshFileExists(dir_, name)) {
        const render::SkinnedMeshResult& skinned = render::skinnedMesh(dir_, name);
        // A file that loads but has no triangles counts as a failure, and the entry keeps its
        // invalid id.
        if (!skinned.ok() || skinned.mesh.indices.empty()) {
            report("mesh \"" + name + "\" is not drawn: " +
                   (skinned.ok() ? std::string("it has no triangles") : skinned.error));
            return nullptr;
        }
        entry.id = renderer_.createSkinnedMesh(skinned.mesh);
        entry.bounds = render::skinnedMeshBounds(skinned.mesh);
        return &entry;
    }
    std::optional<render::MeshData> data = builtInMesh(name);
    std::string error;
    if (!data) {
        // The name becomes part of a path, so it must pass this test before the .obj file is
        // opened.
        if (isSafeAssetName(name)) {
            data = render::loadObjMesh(fileFor(dir_, "meshes", name, ".obj").string(), &error);
        } else {
            error = "not a plain relative name";
        }
    }
    if (!data || data->indices.empty()) {
        report("mesh \"" + name + "\" is not drawn: " + (data ? "it has no triangles" : error));
        return nullptr;
    }
    entry.id = renderer_.createMesh(*data);
    entry.bounds = render::meshBounds(*data);
    return &entry;
}

// Gives a usable entry whatever the name. An empty name means the default MaterialSpec and is not
// reported; a refused or unreadable one gets the same defaults with a warning.
const RenderAssets::MaterialEntry& RenderAssets::materialEntry(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    MaterialEntry& entry = materials_[name];
    render::MaterialSpec spec;
    std::string error;
    if (!name.empty()) {
        if (!isSafeAssetName(name)) {
            report("material \"" + name + "\" is not a plain relative name; drawn plain white");
        } else if (!loadMaterialSpec(dir_, name, spec, error)) {
            report("material \"" + name + "\" drawn plain white: " + error);
            // Parsing may have filled some fields before it failed; the reset keeps a half-read
            // material from being drawn.
            spec = {};
        }
    }
    // `look` stays in the entry beside the id because the colour variants of this material are
    // copied from it.
    entry.look.baseColour = spec.baseColour;
    entry.look.lit = spec.lit;
    entry.look.transparent = spec.transparent;
    entry.look.doubleSided = spec.doubleSided;
    entry.look.castsShadow = spec.castsShadow;
    if (!spec.texture.empty()) entry.look.texture = materialTexture(spec.texture, spec.palette);
    entry.id = renderer_.createMaterial(entry.look);
    return entry;
}

render::MaterialId RenderAssets::material(const std::string& name) {
    return materialEntry(name).id;
}

// The given colour replaces the material's own and is not multiplied with it. The key holds the
// name and all four components, so each distinct colour creates one renderer material, which later
// calls with exactly the same values share.
render::MaterialId RenderAssets::material(const std::string& name, const glm::vec4& colour) {
    const auto key = std::make_tuple(name, colour.r, colour.g, colour.b, colour.a);
    if (auto it = variants_.find(key); it != variants_.end()) return it->second;
    render::Material look = materialEntry(name).look;
    look.baseColour = colour;
    // Alpha below 1 turns blending on, but alpha 1 does not turn it off: a material declared
    // transparent stays so.
    if (colour.a < 1.0f) look.transparent = true;
    const render::MaterialId id = renderer_.createMaterial(look);
    variants_.emplace(key, id);
    return id;
}

render::TextureId RenderAssets::materialTexture(const std::string& file, bool palette) {
    // The flag is part of the key because it changes the sampling options; a file used both ways
    // becomes two textures.
    const auto key = std::make_pair(file, palette);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    std::string error;
    render::TextureOptions options;
    // A palette's faces each read one texel whatever their size on screen: read nearest, no
    // filtering or mip levels to pay for (and no neighbouring colours blended in at face edges).
    if (palette) options.mipmaps = options.smooth = false;
    // `file` is used as written in the material, extension included, and is looked up beside the
    // material files.
    const render::TextureId id =
        renderer_.loadTexture((dir_ / "materials" / file).string(), options, &error);
    if (!id.valid()) report("texture \"" + file + "\" is not shown: " + error);
    textures_.emplace(key, id);
    return id;
}

const render::SkyStyle* RenderAssets::sky(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = skies_.find(name);
    if (it == skies_.end()) {
        render::SkyStyle style;
        std::string error;
        // Kept apart from `style` so that a failed load is stored as an empty optional, not as a
        // partly filled sky.
        std::optional<render::SkyStyle> loaded;
        if (!isSafeAssetName(name)) {
            report("sky \"" + name + "\" is not a plain relative name; the default sky is shown");
        } else if (!loadSkyStyle(dir_, name, style, error)) {
            report("sky \"" + name + "\" is not shown (the default sky is): " + error);
        } else {
            loaded = style;
        }
        it = skies_.emplace(name, loaded).first;
    }
    // An empty optional is a remembered failure; it gives null, just as an empty name does.
    return it->second ? &*it->second : nullptr;
}

render::TextureId RenderAssets::sprite(const std::string& name) {
    if (name.empty()) return {};
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    render::TextureId id{};
    // This text is reported if the name is refused; otherwise loadTexture is handed the string for
    // its own message.
    std::string error = "not a plain relative name";
    if (isSafeAssetName(name)) {
        render::TextureOptions options;
        options.repeat = false;  // UI images: clamp, no bleeding from the opposite edge
        id =
            renderer_.loadTexture(fileFor(dir_, "sprites", name, ".png").string(), options, &error);
    }
    if (!id.valid()) report("sprite \"" + name + "\" is not shown: " + error);
    sprites_.emplace(name, id);
    return id;
}

namespace {

// "DejaVuSans" and "DejaVuSans.ttf" are one font; an empty name is the default one.
std::string fontAssetName(const std::string& name) {
    std::string asset = name.empty() ? std::string("DejaVuSans") : name;
    if (endsWith(asset, ".ttf")) asset.resize(asset.size() - 4);
    return asset;
}

}  // namespace

// Works from its arguments alone, without touching renderer_ or fonts_; adoptFont does the part
// that needs them. `name` in the result is the normalised one, which adoptFont uses as its key.
RenderAssets::BakedFont RenderAssets::bakeFont(const std::filesystem::path& dir,
                                               const std::string& name, render::GlyphSet glyphs) {
    const std::string asset = fontAssetName(name);
    BakedFont baked;
    baked.name = asset;
    if (!isSafeAssetName(asset)) {
        baked.problem = "not a plain relative name";
        return baked;
    }
    baked.font = render::Font::loadWithFallback(fileFor(dir, "fonts", asset, ".ttf").string(),
                                                &baked.problem, render::kFontBakePixelSize, glyphs);
    return baked;
}

render::FontId RenderAssets::font(const std::string& name) {
    // The lookup uses the normalised name, so "DejaVuSans.ttf" finds the font stored as
    // "DejaVuSans".
    if (auto it = fonts_.find(fontAssetName(name)); it != fonts_.end()) return it->second;
    return adoptFont(bakeFont(dir_, name));
}

render::FontId RenderAssets::adoptFont(BakedFont baked) {
    // A font baked ahead may have been registered in the meantime; the stored id then wins and the
    // new bake is dropped.
    if (auto it = fonts_.find(baked.name); it != fonts_.end()) return it->second;
    render::FontId id{};
    if (baked.font) id = renderer_.createFont(std::move(*baked.font));
    // Tested apart from `font`, so a problem noted by a bake that still produced a font is
    // reported too.
    if (!baked.problem.empty()) report("font \"" + baked.name + "\": " + baked.problem);
    // Without a font the id stored is the invalid one, which keeps font() from baking the same
    // name again.
    fonts_.emplace(baked.name, id);
    return id;
}

}  // namespace cr
