#pragma once
// References to content assets by name. A scene stores the name; the loader checks that the
// asset exists (and that its name stays inside the content folder) before the scene is entered.
#include <functional>
#include <map>
#include <set>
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

// `message` without a leading "<path>: " as file loaders write it, so a report that already
// names the file does not name it twice.
std::string dropPathPrefix(std::string message, std::string_view path);

// Which asset names exist, per kind. Areas register a checker for their kind when the content
// folder is known; a kind with no checker accepts every safe name. Areas also register a decoder
// that reads an asset's file in full, for the content check.
class AssetCatalog {
  public:
    using Checker = std::function<bool(std::string_view name)>;
    // Reads and decodes the asset named `name`. On failure fills `file` (the file's path inside
    // the content folder, so one broken file is reported once) and `error` (why it is broken).
    using Decoder =
        std::function<bool(std::string_view name, std::string& file, std::string& error)>;
    struct Use {
        std::string kind;
        std::string name;
        friend auto operator<=>(const Use&, const Use&) = default;
    };

    static AssetCatalog& global();
    void setChecker(std::string_view kind, Checker checker);
    void setDecoder(std::string_view kind, Decoder decoder);
    // False with a message when the name is unsafe or names nothing.
    bool check(std::string_view kind, std::string_view name, std::string& error) const;
    // True when the kind has no decoder.
    bool decode(std::string_view kind, std::string_view name, std::string& file,
                std::string& error) const;
    // The message check() gives for a name that names nothing.
    static std::string noSuchAsset(std::string_view kind, std::string_view name);

    // While recording, every safe name asked of check() is kept, so the content check can decode
    // every asset the scenes reach. Taking the record ends it.
    void startRecording();
    std::set<Use> takeRecorded();

  private:
    std::map<std::string, Checker, std::less<>> checkers_;
    std::map<std::string, Decoder, std::less<>> decoders_;
    bool recording_ = false;
    mutable std::set<Use> recorded_;
};

}  // namespace cr
