/*
 * Keeps one ghost file per level and horse, vetting it on the way in and replacing it whole on the
 * way out. A load goes through its checks in a fixed order: readable, decodable, the right level
 * and horse, then the course stamp. The first check that fails decides whether the file is left,
 * set aside or removed. The save for a better ride starts with such a load, so it compares only
 * against a ghost that passed them.
 */
#include "state/ghost_store.h"

#include <system_error>

#include "platform/storage/durable_file.h"

namespace game {

namespace fs = std::filesystem;

fs::path ghostPath(const fs::path& folder, int level, int horse) {
    return folder / ghostFileName(level, horse);
}

std::optional<GhostRecording> loadGhost(const fs::path& folder, int level, int horse,
                                        std::uint64_t courseStamp, const GhostLog& log) {
    const fs::path file = ghostPath(folder, level, horse);
    std::string bytes;
    std::string error;
    // Holds either a recording or the reason there is none, so one block below deals with
    // oversized, undecodable and misplaced files alike.
    DecodedGhost decoded;
    switch (cr::storage::readSmallFile(file, kMaxGhostFileSize, bytes, error)) {
        // Having no file yet is the ordinary case, so it ends without a log line.
        case cr::storage::ReadResult::Missing:
            return std::nullopt;
        case cr::storage::ReadResult::Failed:
            log("ghost: cannot read " + file.string() + " (" + error + "); no ghost this ride");
            return std::nullopt;
        case cr::storage::ReadResult::TooLarge:
            decoded.problem = "larger than any ghost file";
            break;
        case cr::storage::ReadResult::Ok:
            decoded = decodeGhost(bytes);
            break;
    }
    // A renamed or copied file can decode well and still belong elsewhere. Overwriting `decoded`
    // clears the recording, which sends the file into the block below.
    if (decoded.recording &&
        (decoded.recording->level != level || decoded.recording->horse != horse))
        decoded = {std::nullopt, "it holds the ride of another level or horse"};
    if (!decoded.recording) {
        std::string line =
            "ghost: " + file.string() + " cannot be replayed (" + decoded.problem + ")";
        fs::path kept;
        line += cr::storage::keepAside(file, kept, error)
                    ? "; kept it as " + kept.string()
                    : "; could not keep it aside (" + error + "), left it in place";
        log(line);
        return std::nullopt;
    }
    if (decoded.recording->courseStamp != courseStamp) {
        std::error_code ec;
        fs::remove(file, ec);
        log("ghost: " + file.string() + " was ridden on an earlier version of this course; " +
            (ec ? "could not remove it (" + ec.message() + ")" : std::string("removed it")));
        return std::nullopt;
    }
    return std::move(decoded.recording);
}

bool saveGhost(const fs::path& folder, const GhostRecording& recording, std::string& error) {
    const fs::path file = ghostPath(folder, recording.level, recording.horse);
    // The temporary file sits beside its target, so the rename stays inside one folder.
    fs::path temp = file;
    temp += ".tmp";
    // The && chain stops at the first failure: the rename is reached only once the new bytes are
    // written and flushed.
    return cr::storage::createFolderDurably(folder, error) &&
           cr::storage::writeAndSync(temp, encodeGhost(recording), error) &&
           cr::storage::renameAndSync(temp, file, error);
}

bool keepGhostIfBetter(const fs::path& folder, const GhostRecording& recording,
                       const GhostLog& log) {
    const std::optional<GhostRecording> stored =
        loadGhost(folder, recording.level, recording.horse, recording.courseStamp, log);
    // Strictly more time is needed: with 12 stored, a ride that left 12 is not written and one
    // that left 13 is.
    if (stored && !(recording.timeLeft > stored->timeLeft)) return false;
    std::string error;
    if (saveGhost(folder, recording, error)) return true;
    log("ghost: could not save the ride's ghost (" + error + "); the stored one stays");
    return false;
}

}  // namespace game
