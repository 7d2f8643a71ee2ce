#include "platform/core/asset_ref.h"

namespace cr {

bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    if (name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

AssetCatalog& AssetCatalog::global() {
    static AssetCatalog catalog;
    return catalog;
}

void AssetCatalog::setChecker(std::string_view kind, Checker checker) {
    checkers_[std::string(kind)] = std::move(checker);
}

bool AssetCatalog::check(std::string_view kind, std::string_view name, std::string& error) const {
    if (!isSafeAssetName(name)) {
        error = "asset name \"" + std::string(name) +
                "\" is not a plain relative name inside the content folder";
        return false;
    }
    auto it = checkers_.find(kind);
    if (it == checkers_.end() || !it->second) return true;
    if (!it->second(name)) {
        error = "no " + std::string(kind) + " asset named \"" + std::string(name) + "\"";
        return false;
    }
    return true;
}

}  // namespace cr
