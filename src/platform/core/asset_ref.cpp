/*
 * Checks asset names and answers, per kind, whether a name exists and whether its file decodes.
 * Names first pass isSafeAssetName, then go to the checker registered for their kind, while
 * decode() calls its decoder without checking the name again. Between startRecording() and
 * takeRecorded(), check() also collects the safe names it is asked for.
 */
#include "platform/core/asset_ref.h"

namespace cr {

bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    if (name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is seen: for "a/" the second pass starts at 2, the
    // size, finds an empty part and refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // The cast keeps UTF-8 bytes of 0x80 and above from comparing as negative where char is
    // signed, which would refuse them.
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::string dropPathPrefix(std::string message, std::string_view path) {
    // The strict > leaves a message that is nothing but the prefix whole, so the result is not
    // emptied.
    if (message.size() > path.size() + 2 && message.compare(0, path.size(), path) == 0 &&
        message.compare(path.size(), 2, ": ") == 0)
        message.erase(0, path.size() + 2);
    return message;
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
    // Recorded before the checker runs, so a name that turns out not to exist is in the record
    // too.
    if (recording_) recorded_.insert({std::string(kind), std::string(name)});
    auto it = checkers_.find(kind);
    if (it == checkers_.end() || !it->second) return true;
    if (!it->second(name)) {
        error = noSuchAsset(kind, name);
        return false;
    }
    return true;
}

std::string AssetCatalog::noSuchAsset(std::string_view kind, std::string_view name) {
    return "no " + std::string(kind) + " asset named \"" + std::string(name) + "\"";
}

void AssetCatalog::setDecoder(std::string_view kind, Decoder decoder) {
    decoders_[std::string(kind)] = std::move(decoder);
}

bool AssetCatalog::decode(std::string_view kind, std::string_view name, std::string& file,
                          std::string& error) const {
    auto it = decoders_.find(kind);
    if (it == decoders_.end() || !it->second) return true;
    return it->second(name, file, error);
}

void AssetCatalog::startRecording() {
    recording_ = true;
    // A moved-from set has unspecified contents, so each recording starts by clearing it.
    recorded_.clear();
}

std::set<AssetCatalog::Use> AssetCatalog::takeRecorded() {
    recording_ = false;
    return std::move(recorded_);
}

}  // namespace cr
