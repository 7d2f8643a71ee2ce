#include "platform/storage/pref_store.h"

#include <system_error>

#include "platform/storage/durable_file.h"

namespace cr {
namespace fs = std::filesystem;
namespace {

// Preference files hold a handful of keys; anything this big is not one of ours.
constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

// Moves a damaged file out of the way (kept, never deleted) and says so.
std::string keepDamagedAside(const fs::path& file, const std::string& problem) {
    std::string line = "prefs: " + file.string() + " is damaged (" + problem + ")";
    fs::path kept;
    std::string error;
    if (storage::keepAside(file, kept, error)) return line + "; kept it as " + kept.string();
    return line + "; could not keep it aside (" + error + "), left it in place";
}

}  // namespace

PrefStore::PrefStore(fs::path folder, LogFn log)
    : folder_(std::move(folder)), log_(std::move(log)) {
    if (folder_.empty()) {
        folder_ = ".";
    } else if (!folder_.has_filename() && folder_.has_relative_path()) {
        folder_ = folder_.parent_path();  // "a/b/" names the same folder as "a/b"
    }
    load();
}

int PrefStore::get(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool PrefStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool PrefStore::set(std::string_view key, int value) {
    return setAll({{std::string(key), value}});
}

bool PrefStore::setAll(const storage::PrefValues& changes) {
    return change(changes, nullptr);
}

bool PrefStore::eraseIf(const std::function<bool(std::string_view key)>& drop) {
    return change({}, drop);
}

bool PrefStore::change(const storage::PrefValues& changes,
                       const std::function<bool(std::string_view key)>& drop) {
    for (const auto& [key, value] : changes) {
        if (!storage::isValidUtf8(key)) {
            log("prefs: refused key " + storage::quotedForLog(key) +
                ": it is not valid UTF-8 text");
            return false;
        }
    }
    const std::size_t erased =
        drop ? std::erase_if(values_,
                             [&](const auto& entry) {
                                 return !changes.contains(entry.first) && drop(entry.first);
                             })
             : 0;
    if (changes.empty() && erased == 0) return true;  // nothing changed: nothing to save
    for (const auto& [key, value] : changes)
        values_[key] = value;
    std::string error;
    if (save(error)) return true;
    std::string what;
    for (const auto& [key, value] : changes)
        what +=
            (what.empty() ? "" : ", ") + storage::quotedForLog(key) + " = " + std::to_string(value);
    const std::string removed = "removing " + std::to_string(erased) + " key(s)";
    if (erased == 0) {
        log("prefs: could not save " + what + " (" + error + "); " +
            (changes.size() == 1 ? "the value is" : "the values are") + " kept in memory only");
    } else if (changes.empty()) {
        log("prefs: could not save after " + removed + " (" + error +
            "); they stay removed in memory only");
    } else {
        log("prefs: could not save " + what + " after " + removed + " (" + error +
            "); the change is kept in memory only");
    }
    return false;
}

void PrefStore::load() {
    std::error_code ec;
    const fs::file_type type = fs::status(folder_, ec).type();
    if (type == fs::file_type::not_found) return;  // first run: nothing stored yet
    if (type != fs::file_type::directory) {
        log("prefs: cannot use " + folder_.string() + " (" +
            (type == fs::file_type::none ? ec.message() : std::string("not a folder")) +
            "); nothing is loaded and progress will not be saved");
        return;
    }

    // A temporary file left here comes from a save that a crash cut short; that save never
    // reported success, so the file is not part of the stored state.
    // Only a file that is there is removed or reported: on a read-only folder, removing a name
    // that does not exist fails too, and that is no news.
    if (fs::symlink_status(tempPath(), ec).type() != fs::file_type::not_found) {
        if (fs::remove(tempPath(), ec)) {
            log("prefs: removed " + tempPath().string() + " left by an interrupted save");
        } else if (ec) {
            log("prefs: cannot remove " + tempPath().string() + " left by an interrupted save (" +
                ec.message() + ")");
        }
    }

    FileRead current = read(currentPath());
    if (current.state == FileState::Good) {
        values_ = std::move(current.values);
        return;
    }
    std::string line;
    if (current.state == FileState::Damaged) {
        line = keepDamagedAside(currentPath(), current.problem);
    } else if (current.state == FileState::Unreadable) {
        line = "prefs: " + current.problem;
    }

    FileRead backup = read(backupPath());
    if (backup.state == FileState::Good) {
        values_ = std::move(backup.values);
        if (line.empty()) line = "prefs: " + currentPath().string() + " is missing";
        log(line + "; loaded the previous state from " + backupPath().string());
        return;
    }
    if (!line.empty()) log(line + "; no usable backup, starting with no stored values");
    if (backup.state == FileState::Damaged) {
        log(keepDamagedAside(backupPath(), backup.problem) + "; starting with no stored values");
    } else if (backup.state == FileState::Unreadable) {
        log("prefs: " + backup.problem);
    }
}

PrefStore::FileRead PrefStore::read(const fs::path& file) const {
    FileRead result;
    std::string text;
    switch (storage::readSmallFile(file, kMaxFileSize, text, result.problem)) {
        case storage::ReadResult::Missing:
            result.state = FileState::Missing;
            return result;
        case storage::ReadResult::Failed:
            result.state = FileState::Unreadable;
            return result;
        case storage::ReadResult::TooLarge:
            result.state = FileState::Damaged;
            result.problem = "larger than " + std::to_string(kMaxFileSize) + " bytes";
            return result;
        case storage::ReadResult::Ok:
            break;
    }
    storage::DecodedPrefFile decoded = storage::decodePrefFile(text);
    result.state = decoded.ok ? FileState::Good : FileState::Damaged;
    result.values = std::move(decoded.values);
    result.problem = std::move(decoded.problem);
    return result;
}

bool PrefStore::save(std::string& error) {
    if (!storage::createFolderDurably(folder_, error)) return false;
    const bool saved = storage::writeAndSync(tempPath(), storage::encodePrefFile(values_), error) &&
                       retireCurrentFile(error) &&
                       storage::renameAndSync(tempPath(), currentPath(), error);
    if (!saved) {
        std::error_code ignored;
        fs::remove(tempPath(), ignored);  // an abandoned temporary file is never loaded anyway
    }
    return saved;
}

// Moves the current file out of the way of the new one. Only a file that checks out becomes the
// backup: a file damaged since it was loaded must not replace a good backup.
bool PrefStore::retireCurrentFile(std::string& error) {
    FileRead current = read(currentPath());
    switch (current.state) {
        case FileState::Missing:
            return true;
        case FileState::Good:
            return storage::renameAndSync(currentPath(), backupPath(), error);
        case FileState::Damaged: {
            fs::path kept;
            if (!storage::keepAside(currentPath(), kept, error)) return false;
            log("prefs: " + currentPath().string() + " was damaged on disk (" + current.problem +
                "); kept it as " + kept.string());
            return true;
        }
        case FileState::Unreadable:
            error = "cannot check the current file before replacing it: " + current.problem;
            return false;
    }
    return false;
}

void PrefStore::log(const std::string& line) const {
    if (log_) log_(line);
}

}  // namespace cr
