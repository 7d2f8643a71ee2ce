#include "platform/storage/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cr::storage {
namespace fs = std::filesystem;
namespace {

std::string systemMessage(int code) {
    return std::generic_category().message(code);
}

bool fail(std::string& error, std::string_view what, const fs::path& path, int code) {
    error = std::string(what) + " " + path.string() + ": " + systemMessage(code);
    return false;
}

// The folder that holds `path`; a bare file name lives in the current folder.
fs::path folderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

bool createFolderDurably(const fs::path& folder, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (fs::exists(folder, ec)) {
        error = "cannot use " + folder.string() + ": it exists and is not a folder";
        return false;
    }
    // Remember the deepest part that already exists: everything below it is new.
    fs::path existing = folder;
    while (!existing.empty() && existing != existing.parent_path() && !fs::exists(existing, ec)) {
        existing = existing.parent_path();
    }
    fs::create_directories(folder, ec);
    if (ec) return fail(error, "cannot create folder", folder, ec.value());
    if (!fs::is_directory(folder, ec)) {
        error = "cannot create folder " + folder.string() + ": not a folder after creating it";
        return false;
    }
    for (fs::path p = folder; !p.empty() && p != existing && p != p.parent_path();
         p = p.parent_path()) {
        if (!syncFolder(folderOf(p), error)) return false;
    }
    return true;
}

bool writeAndSync(const fs::path& path, std::string_view data, std::string& error) {
    // Never waits on a FIFO put in the file's place; only a regular file is written.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return fail(error, "cannot create", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "cannot write " + path.string() + ": not a regular file";
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return fail(error, "cannot write", path, code);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(error, "cannot flush", path, code);
    }
    // close can report a delayed write error (for example on network file systems).
    if (::close(fd) != 0) return fail(error, "cannot close", path, errno);
    return true;
}

bool renameAndSync(const fs::path& from, const fs::path& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return fail(error, "cannot rename " + from.string() + " to", to, errno);
    }
    return syncFolder(folderOf(to), error);
}

bool syncFolder(const fs::path& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot open folder", folder, errno);
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(error, "cannot flush folder", folder, code);
    }
    ::close(fd);
    return true;
}

ReadResult readSmallFile(const fs::path& path, std::size_t limit, std::string& out,
                         std::string& error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer (or a device) must not wait; only a regular
    // file is read, and for one the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        fail(error, "cannot open", path, errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const char* what = S_ISDIR(info.st_mode)                            ? " (a folder)"
                           : S_ISFIFO(info.st_mode)                         ? " (a FIFO)"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? " (a device)"
                                                                            : "";
        ::close(fd);
        error = "cannot read " + path.string() + ": not a regular file" + what;
        return ReadResult::Failed;
    }
    if (static_cast<std::size_t>(info.st_size) > limit) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Room for the whole file at once: a font or a scene is read in a few calls, without the
    // string growing (and its old buffers being unmapped) on the way.
    out.reserve(static_cast<std::size_t>(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            fail(error, "cannot read", path, code);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > limit) {  // grew while we read it
            ::close(fd);
            return ReadResult::TooLarge;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool readRegularFile(const fs::path& path, std::size_t limit, std::string& out,
                     std::string& error) {
    switch (readSmallFile(path, limit, out, error)) {
        case ReadResult::Ok:
            return true;
        case ReadResult::Missing:
            error = "cannot read " + path.string() + ": no such file";
            return false;
        case ReadResult::TooLarge:
            error =
                path.string() + " is larger than the limit of " + std::to_string(limit) + " bytes";
            return false;
        case ReadResult::Failed:
            return false;
    }
    return false;
}

bool keepAside(const fs::path& file, fs::path& keptAs, std::string& error) {
    // The store is the folder's only writer, so a name that does not exist now stays free.
    for (int n = 1; n < 100000; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + std::to_string(n);
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(candidate, ec).type();
        if (type == fs::file_type::none) return fail(error, "cannot check", candidate, ec.value());
        if (type != fs::file_type::not_found) continue;  // taken: an earlier kept file
        if (!renameAndSync(file, candidate, error)) return false;
        keptAs = std::move(candidate);
        return true;
    }
    error = "cannot keep " + file.string() + " aside: no free .damaged-<n> name";
    return false;
}

}  // namespace cr::storage
