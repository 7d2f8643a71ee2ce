#pragma once
// Stored integer preferences, kept in one small file that survives crashes.
//
// The folder holds prefs.json (the current state), prefs.bak (the state before the last save)
// and, only while a save runs, prefs.json.tmp. A save writes and flushes the temporary file,
// moves the verified current file to the backup, renames the temporary file into place and
// flushes the folder after each rename, so a crash at any moment leaves a good file to load.
// A damaged file is renamed to prefs.json.damaged-<n> (never deleted or overwritten) and the
// backup is loaded instead. Every problem is reported as one line through the log function.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/storage/pref_file.h"
#include "platform/storage/user_folder.h"

namespace cr {

class PrefStore {
  public:
    using LogFn = std::function<void(const std::string&)>;

    // Loads what is stored in `folder` at once. A missing folder is created on the first set.
    PrefStore(std::filesystem::path folder, LogFn log);
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    PrefStore(PrefStore&&) = default;
    PrefStore& operator=(PrefStore&&) = default;

    int get(std::string_view key) const;  // 0 when absent
    bool has(std::string_view key) const;

    // Keeps the value in memory and saves all values. True only once they are durably on disk;
    // on false the value still reads back from this store. Keys must be valid UTF-8 text.
    bool set(std::string_view key, int value);
    // set for several values at once, in one save: a crash leaves all of them on disk or none,
    // so values that belong together never tear apart.
    bool setAll(const storage::PrefValues& changes);
    // Forgets every key for which `drop` holds and saves the rest in one crash-safe save, as set
    // does. True once that is durably on disk (or when no key matched: nothing to save); on false
    // the keys are still gone from this store.
    bool eraseIf(const std::function<bool(std::string_view key)>& drop);
    // Both in one crash-safe save: sets `changes` and forgets every other key for which `drop`
    // holds, so a crash leaves the state before or after the whole change, never half of it.
    // A key that is not text refuses the whole change.
    bool change(const storage::PrefValues& changes,
                const std::function<bool(std::string_view key)>& drop);

    const std::filesystem::path& folder() const { return folder_; }

  private:
    enum class FileState { Good, Missing, Damaged, Unreadable };
    struct FileRead {
        FileState state = FileState::Missing;
        storage::PrefValues values;
        std::string problem;
    };

    void load();
    FileRead read(const std::filesystem::path& file) const;
    bool save(std::string& error);
    bool retireCurrentFile(std::string& error);
    void log(const std::string& line) const;

    std::filesystem::path currentPath() const { return folder_ / "prefs.json"; }
    std::filesystem::path backupPath() const { return folder_ / "prefs.bak"; }
    std::filesystem::path tempPath() const { return folder_ / "prefs.json.tmp"; }

    std::filesystem::path folder_;
    LogFn log_;
    storage::PrefValues values_;
};

}  // namespace cr
