#pragma once
// A recorded ride as it is kept on disk: the file of one level and horse ("ghost-L-H.bin" in the
// per-user folder), written by GhostRecorder after a better clear round and replayed by
// GhostRider.
//
// Layout, all numbers little-endian:
//   "CRGH"  4 bytes, the mark of a ghost file
//   format  u16, kGhostFormat
//   level   u8, horse u8
//   left    f32, the clock's time left at the finish (seconds, the exact value)
//   course  u64, the content stamp of the course it was ridden on (courseStamp)
//   rate    u8, samples a second
//   clips   u8 count, then each name as u8 length and its bytes
//   samples u32 count, then each: x, y, z as i16 in steps of kPositionStep metres, the heading
//           as u16 (a full turn is 65536) and the clip as a u8 index into the names
//   check   u64, FNV-1a 64 of every byte before it
// Sample i is the pose at i / rate seconds of the ride's clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace game {

inline constexpr std::uint16_t kGhostFormat = 1;
inline constexpr int kGhostSampleRate = 10;
// 2.5 cm: an i16 then spans 819 m either way, more than the whole ground (1600 m across).
inline constexpr float kPositionStep = 0.025f;
// Limits a good file keeps far inside; anything beyond them is not one of ours.
inline constexpr int kMaxGhostClips = 32;
inline constexpr std::size_t kMaxGhostClipName = 64;
inline constexpr std::size_t kMaxGhostSamples = 60 * 60 * 60;  // an hour at 60 a second
inline constexpr std::size_t kMaxGhostFileSize = 4u << 20;

struct GhostSample {
    glm::vec3 position{0.0f};
    float heading = 0.0f;   // degrees about the up axis, as Entity::heading
    std::uint8_t clip = 0;  // index into GhostRecording::clips
};

struct GhostRecording {
    int level = 0;
    int horse = 0;
    float timeLeft = 0.0f;
    std::uint64_t courseStamp = 0;
    int sampleRate = kGhostSampleRate;
    std::vector<std::string> clips;
    std::vector<GhostSample> samples;
};

// The file's bytes; positions and headings are rounded to the file's steps.
std::string encodeGhost(const GhostRecording& recording);

struct DecodedGhost {
    std::optional<GhostRecording> recording;  // set when the bytes are a good file
    std::string problem;                      // why not, one line
};

// Reads a whole file's bytes; anything short, long, flipped or out of range is refused.
DecodedGhost decodeGhost(std::string_view bytes);

// "ghost-<level>-<horse>.bin"
std::string ghostFileName(int level, int horse);

}  // namespace game
