#pragma once
// The stored ghosts in the per-user folder: one file per level and horse (ghost_file.h), written
// with the crash-safe steps of durable_file.h (a temporary file, flushed, renamed over the old
// one, the folder flushed), so a crash leaves the old ghost or the new one, never half of one.
//
// A file that cannot be replayed is dropped the first time it is read, with one log line, so it
// is never replayed wrong and never counts as the ghost to beat:
//   - damaged (torn, flipped, out of range) or of another format: kept aside as
//     <file>.damaged-<n>, as damaged preferences are, since a file we cannot read may be a
//     newer game's or show a disk fault worth looking at;
//   - a good file of another course (its content stamp differs): removed, since no later game
//     will ever replay it and it holds nothing else of the player's.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "state/ghost_file.h"

namespace game {

using GhostLog = std::function<void(const std::string&)>;

std::filesystem::path ghostPath(const std::filesystem::path& folder, int level, int horse);

// The stored ghost of this level and horse ridden on the course of `courseStamp`; nullopt when
// there is none or the file was dropped.
std::optional<GhostRecording> loadGhost(const std::filesystem::path& folder, int level, int horse,
                                        std::uint64_t courseStamp, const GhostLog& log);

// Writes `recording` as the ghost of its level and horse, durably. False (and `error`) when the
// folder or the file could not be written; the old file is then left as it was.
bool saveGhost(const std::filesystem::path& folder, const GhostRecording& recording,
               std::string& error);

// Saves `recording` when it left more time than the stored ghost of its course (or there is
// none). True when it was written.
bool keepGhostIfBetter(const std::filesystem::path& folder, const GhostRecording& recording,
                       const GhostLog& log);

}  // namespace game
