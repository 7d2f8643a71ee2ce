#pragma once
// References to content assets by name. A scene stores the name; the loader checks that the
// asset exists (and that its name stays inside the content folder) before the scene is entered.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace cr {

// Asset kinds. Each engine area that owns a kind registers how to tell whether a name exists.
struct MeshAsset {
    static constexpr const char* kKind = "mesh";
};
struct MaterialAsset {
    static constexpr const char* kKind = "material";
};
struct SkyAsset {
    static constexpr const char* kKind = "sky";
};
struct AnimationAsset {
    static constexpr const char* kKind = "animation";
};
struct SoundAsset {
    static constexpr const char* kKind = "sound";
};
struct SpriteAsset {
    static constexpr const char* kKind = "sprite";
};
struct FontAsset {
    static constexpr const char* kKind = "font";
};
struct SettingsAsset {
    static constexpr const char* kKind = "settings";
};

template <class Kind>
struct AssetRef {
    std::string name;  // empty: no asset
    bool empty() const { return name.empty(); }
    friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

// True when `name` is a safe relative asset name: not empty, not absolute, no "..", no
// backslashes or drive letters, no empty path parts.
bool isSafeAssetName(std::string_view name);

// Which asset names exist, per kind. Areas register a checker for their kind when the content
// folder is known; a kind with no checker accepts every safe name.
class AssetCatalog {
  public:
    using Checker = std::function<bool(std::string_view name)>;
    static AssetCatalog& global();
    void setChecker(std::string_view kind, Checker checker);
    // False with a message when the name is unsafe or names nothing.
    bool check(std::string_view kind, std::string_view name, std::string& error) const;

  private:
    std::map<std::string, Checker, std::less<>> checkers_;
};

}  // namespace cr
