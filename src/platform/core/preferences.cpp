/*
 * Holds integer preferences in a map until open has run, and in a PrefStore from then on; each
 * call picks by whether store_ is set. set, setAll and eraseIf all go through change, which
 * applies the whole batch before it calls onWrite and then onErase, so a callback that reads a key
 * back finds the finished state.
 */
#include "platform/core/preferences.h"

#include <vector>

#include "platform/storage/pref_store.h"

namespace cr {

// Defined here because the header only declares PrefStore, and unique_ptr needs the complete type
// to delete it.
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

void Preferences::set(std::string_view key, int value) {
    setAll({{std::string(key), value}});
}

void Preferences::setAll(const std::map<std::string, int, std::less<>>& values) {
    change(values, nullptr);
}

void Preferences::eraseIf(const std::function<bool(std::string_view key)>& drop) {
    change({}, drop);
}

void Preferences::change(const std::map<std::string, int, std::less<>>& values,
                         const std::function<bool(std::string_view key)>& drop) {
    std::vector<std::string> erased;
    // Wraps drop so that each key it accepts is also noted for onErase. The key is copied, as its
    // entry is about to go; a null drop keeps everything.
    const auto noting = [&](std::string_view key) {
        if (!drop || !drop(key)) return false;
        erased.emplace_back(key);
        return true;
    };
    // The store keeps the change in memory even when the disk write fails, and logs why.
    if (store_) {
        store_->change(values, noting);
    } else {
        std::erase_if(memoryOnly_, [&](const auto& entry) {
            // A key being set is never offered to drop: with {a:0, b:2} held, a=1 set and a drop
            // that takes all, b is erased and a becomes 1.
            return !values.contains(entry.first) && noting(entry.first);
        });
        for (const auto& [key, value] : values)
            memoryOnly_[key] = value;
    }
    if (onWrite) {
        for (const auto& [key, value] : values)
            onWrite(key, value);
    }
    if (onErase) {
        for (const std::string& key : erased)
            onErase(key);
    }
}

std::filesystem::path Preferences::folder() const {
    return store_ ? store_->folder() : std::filesystem::path();
}

}  // namespace cr
