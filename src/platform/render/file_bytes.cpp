/*
 * Moves whole files between disk and memory as byte vectors, reporting failure through a return
 * value and an optional error string. Reading is delegated to the storage layer with a size cap,
 * while writing goes straight through C stdio.
 */
#include "platform/render/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/storage/durable_file.h"

namespace cr::render {
namespace {

// Fonts, meshes and images of a phone game are a few megabytes at most.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// Always returns false so callers can report and return in one statement; an `err` of 0 leaves out
// the system's reason.
bool fail(std::string* error, const std::string& path, const char* what, int err) {
    if (error) *error = path + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path,
                                                       std::string* error) {
    std::string text, reason;
    if (!storage::readRegularFile(path, kMaxFileBytes, text, reason)) {
        if (error) *error = reason;
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(error, path, "cannot create", errno);
    // An empty span may have a null data pointer, so fwrite is skipped; the file is still created,
    // with zero length.
    const std::size_t written =
        bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Saved now because fclose may overwrite errno.
    const int writeErr = errno;
    // fclose flushes, so a full disk can first show up here.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size()) return fail(error, path, "write failed", writeErr);
    if (!closed) return fail(error, path, "write failed", errno);
    return true;
}

}  // namespace cr::render
