#pragma once
// Small POSIX file steps that either reach the disk or say why not.
//
// Every function returns true on success; on failure it fills `error` with a one-line reason
// (path and system message) and leaves what is already on disk alone.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cr::storage {

// Creates `folder` with any missing parents and flushes each new entry into its parent.
// Succeeds at once when the folder already exists.
bool createFolderDurably(const std::filesystem::path& folder, std::string& error);

// Writes `data` to `path` (created or truncated), flushes it (fsync) and closes it.
bool writeAndSync(const std::filesystem::path& path, std::string_view data, std::string& error);

// Renames `from` over `to`, then flushes the folder holding `to`.
bool renameAndSync(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error);

// Flushes a folder so renames and new entries inside it survive a crash.
bool syncFolder(const std::filesystem::path& folder, std::string& error);

enum class ReadResult { Ok, Missing, TooLarge, Failed };

// Reads a whole regular file of at most `limit` bytes. Missing means no such file. The open
// never blocks: a FIFO, a device or a folder is Failed ("not a regular file"), never waited on.
ReadResult readSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& out,
                         std::string& error);

// readSmallFile for callers that only need yes or no: every failure, a missing file and one
// over `limit` included, gets a one-line message naming the path.
bool readRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& out,
                     std::string& error);

// Moves `file` to the first free name `<file>.damaged-<n>` (n = 1, 2, ...) so it is kept, never
// overwritten, and flushes the folder. Fills `keptAs` with the new name.
bool keepAside(const std::filesystem::path& file, std::filesystem::path& keptAs,
               std::string& error);

}  // namespace cr::storage
