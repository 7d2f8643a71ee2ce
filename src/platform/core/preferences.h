#pragma once
// Stored integer preferences as the game sees them: get (absent reads 0), set, has, and erasing
// keys. Backed by the on-disk store in the per-user data folder; every write and every erased key
// goes to the trace.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cr {

class PrefStore;

class Preferences {
  public:
    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Opens the store in `folder` (problems go to `log`). Until then values live in memory only.
    void open(const std::filesystem::path& folder, std::function<void(const std::string&)> log);

    int get(std::string_view key) const;
    bool has(std::string_view key) const;
    void set(std::string_view key, int value);
    // Several values in one durable write: all of them reach the disk or none does.
    void setAll(const std::map<std::string, int, std::less<>>& values);
    // Removes every key for which `drop` holds, with one save of the store.
    void eraseIf(const std::function<bool(std::string_view key)>& drop);
    // Sets `values` and removes every other key for which `drop` holds, in one durable write.
    void change(const std::map<std::string, int, std::less<>>& values,
                const std::function<bool(std::string_view key)>& drop);

    // The folder the store keeps its files in; empty while the values live in memory only.
    std::filesystem::path folder() const;

    std::function<void(std::string_view key, int value)> onWrite;
    std::function<void(std::string_view key)> onErase;

  private:
    std::unique_ptr<PrefStore> store_;
    std::map<std::string, int, std::less<>> memoryOnly_;
};

}  // namespace cr
