#pragma once
// The render area's assets by name, loaded the first time they are asked for and kept:
//
//   kind      name             file
//   mesh      box, cylinder, sphere, capsule, cone, plane   built in (unit size, see below)
//   mesh      NAME             content/meshes/NAME.skin (a skinned mesh, skinned_mesh_file.h)
//                              or else content/meshes/NAME.obj (or NAME when it ends in .obj)
//   material  NAME             content/materials/NAME.json  (see material_file.h)
//   sky       NAME             content/skies/NAME.json  (see sky_file.h)
//   sprite    NAME             content/sprites/NAME.png
//   font      NAME             content/fonts/NAME.ttf  (or NAME when it ends in .ttf)
//
// Built-in meshes are 1 m across and centred on their object (the capsule is 2 m tall, as a
// standing character's capsule is); an object's scale sizes them. An asset that cannot be
// loaded is reported once through the log and then stands in as nothing (a mesh, sprite or
// font) or as the plain white default (a material), so a broken file never stops a frame.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <glm/vec4.hpp>

#include "platform/render/font.h"
#include "platform/render/handle.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/sky.h"

namespace cr {

// The folder render assets are read from: the one given to registerRenderAssets, or the content
// folder while none was given.
std::filesystem::path renderContentDir();
void setRenderContentDir(const std::filesystem::path& dir);

// Whether an asset of a render kind ("mesh", "material", "sky", "sprite", "font") exists in
// `dir`. Materials and skies must also parse.
bool renderAssetExists(const std::filesystem::path& dir, std::string_view kind,
                       std::string_view name);
bool isBuiltInMesh(std::string_view name);
// Reads and decodes the asset's file in full (an OBJ mesh, a PNG sprite, a TrueType font, a
// material or a sky). False with the file inside `dir` and the reason.
bool decodeRenderAsset(const std::filesystem::path& dir, std::string_view kind,
                       std::string_view name, std::string& file, std::string& error);

class RenderAssets {
  public:
    struct Mesh {
        render::MeshId id{};
        render::Bounds bounds{};
    };

    RenderAssets(render::Renderer& renderer, std::filesystem::path dir,
                 std::function<void(const std::string&)> log);

    // nullptr when the mesh cannot be loaded.
    const Mesh* mesh(const std::string& name);
    // The default (white, lit) for an empty name or a material that cannot be loaded.
    render::MaterialId material(const std::string& name);
    // The material with its base colour replaced by `colour`.
    render::MaterialId material(const std::string& name, const glm::vec4& colour);
    // nullptr for an empty name or a sky that cannot be loaded.
    const render::SkyStyle* sky(const std::string& name);
    render::TextureId sprite(const std::string& name);
    // An empty name is the default font, DejaVuSans.
    render::FontId font(const std::string& name);

    // A font asset's atlas baked from its file in `dir`, or the reason it could not be (with the
    // system's fallback font when that loaded); with `glyphs`, only those. Touches no renderer,
    // so it may run on another thread while the display opens or the renderer is built;
    // adoptFont then takes it in as font() would have.
    struct BakedFont {
        std::string name;  // the asset name, without ".ttf"
        std::optional<render::Font> font;
        std::string problem;  // empty when the asset's own file was used
    };
    static BakedFont bakeFont(const std::filesystem::path& dir, const std::string& name,
                              render::GlyphSet glyphs = {});
    // Registers a baked font under its name (reporting its problem once, as font() does); a name
    // that is already loaded keeps its font.
    render::FontId adoptFont(BakedFont baked);

    const std::filesystem::path& dir() const { return dir_; }

  private:
    struct MaterialEntry {
        render::MaterialId id{};
        render::Material look{};
    };
    const MaterialEntry& materialEntry(const std::string& name);
    void report(const std::string& what);
    render::TextureId materialTexture(const std::string& file, bool palette);

    render::Renderer& renderer_;
    std::filesystem::path dir_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, Mesh, std::less<>> meshes_;
    std::map<std::string, MaterialEntry, std::less<>> materials_;
    std::map<std::tuple<std::string, float, float, float, float>, render::MaterialId> variants_;
    std::map<std::string, std::optional<render::SkyStyle>, std::less<>> skies_;
    std::map<std::string, render::TextureId, std::less<>> sprites_;
    std::map<std::pair<std::string, bool>, render::TextureId> textures_;  // by file and palette
    std::map<std::string, render::FontId, std::less<>> fonts_;
};

}  // namespace cr
