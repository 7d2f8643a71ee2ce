#include "platform/render/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cr::render {
namespace {

bool fail(std::string* error, const std::string& path, const char* what, int err) {
    if (error) *error = path + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path,
                                                       std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        fail(error, path, "cannot open", errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[64 * 1024];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool bad = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    if (bad) {
        fail(error, path, "read failed", err);
        return std::nullopt;
    }
    return bytes;
}

bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(error, path, "cannot create", errno);
    const std::size_t written =
        bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    const int writeErr = errno;
    // fclose flushes, so a full disk can first show up here.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size()) return fail(error, path, "write failed", writeErr);
    if (!closed) return fail(error, path, "write failed", errno);
    return true;
}

}  // namespace cr::render
