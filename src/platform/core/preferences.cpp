#include "platform/core/preferences.h"

#include "platform/storage/pref_store.h"

namespace cr {

Preferences::Preferences() = default;
Preferences::~Preferences() = default;

void Preferences::open(const std::filesystem::path& folder,
                       std::function<void(const std::string&)> log) {
    store_ = std::make_unique<PrefStore>(folder, std::move(log));
}

int Preferences::get(std::string_view key) const {
    if (store_) return store_->get(key);
    auto it = memoryOnly_.find(key);
    return it == memoryOnly_.end() ? 0 : it->second;
}

bool Preferences::has(std::string_view key) const {
    if (store_) return store_->has(key);
    return memoryOnly_.contains(key);
}

std::filesystem::path Preferences::folder() const {
    return store_ ? store_->folder() : std::filesystem::path();
}

void Preferences::set(std::string_view key, int value) {
    // The store keeps the value in memory even when the disk write fails, and logs why.
    if (store_) {
        store_->set(key, value);
    } else {
        memoryOnly_[std::string(key)] = value;
    }
    if (onWrite) onWrite(key, value);
}

}  // namespace cr
