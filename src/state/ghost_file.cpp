/*
 * Turns a recording into one block of bytes and back. encodeGhost appends fields through Writer
 * and closes with a hash of all that precedes it; decodeGhost checks size, mark, format and hash
 * before it reads fields through Reader, and gives either a recording or a one-line reason. The
 * two must handle fields in the same order, and a layout change has to be made in both.
 */
#include "state/ghost_file.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/storage/check_hash.h"

namespace game {

namespace {

constexpr std::string_view kMark = "CRGH";
// Three coordinates of 2 bytes, a heading of 2 and a clip index of 1: 9 bytes a sample.
constexpr std::size_t kSampleBytes = 3 * 2 + 2 + 1;

// Wider numbers are built from narrower ones, low part first, so 0x1234 is stored as 34 12
// whatever the machine's own byte order.
class Writer {
  public:
    void u8(unsigned v) { out_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void bytes(std::string_view b) { out_ += b; }
    std::string& text() { return out_; }

  private:
    std::string out_;
};

// Reads forward; every read past the end fails the whole reader, so callers check once.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return in_.size() - at_; }
    unsigned u8() { return take(1) ? static_cast<unsigned char>(in_[at_ - 1]) : 0; }
    unsigned u16() { return u8() | (u8() << 8); }
    std::uint32_t u32() { return u16() | (std::uint32_t{u16()} << 16); }
    std::uint64_t u64() { return u32() | (std::uint64_t{u32()} << 32); }
    std::string_view bytes(std::size_t n) {
        return take(n) ? in_.substr(at_ - n, n) : std::string_view();
    }

  private:
    // Moves at_ past the bytes before they are read, which is why the callers index back from it.
    // Once a read fails, ok_ stays false and later reads give zero or an empty view. Comparing n
    // with left() avoids a sum that could overflow.
    bool take(std::size_t n) {
        if (!ok_ || left() < n) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// 1 m becomes 40 steps. Values beyond the range stick at 32767 steps either way, about 819 m, and
// a value that is not finite becomes 0.
std::int16_t quantizedCoordinate(float metres) {
    const float steps = std::round(metres / kPositionStep);
    return static_cast<std::int16_t>(
        std::clamp(std::isfinite(steps) ? steps : 0.0f, -32767.0f, 32767.0f));
}

// Taking the floor away brings any angle into one turn: -90 gives 0.75, stored as 49152. An angle
// just under 360 can round to 65536, which the mask turns into 0, the same heading.
std::uint16_t quantizedHeading(float degrees) {
    const float turns = std::isfinite(degrees) ? degrees / 360.0f : 0.0f;
    const float fraction = turns - std::floor(turns);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::lround(fraction * 65536.0f)) &
                                      0xFFFF);
}

// The cast to a signed 16-bit value brings the sign back: 65496 is -40 steps, or -1 m.
float coordinateOf(unsigned bits) {
    return static_cast<float>(static_cast<std::int16_t>(bits)) * kPositionStep;
}

DecodedGhost refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

}  // namespace

std::string ghostFileName(int level, int horse) {
    return "ghost-" + std::to_string(level) + "-" + std::to_string(horse) + ".bin";
}

std::string encodeGhost(const GhostRecording& r) {
    Writer w;
    w.bytes(kMark);
    w.u16(kGhostFormat);
    w.u8(static_cast<unsigned>(r.level));
    w.u8(static_cast<unsigned>(r.horse));
    // The float's bits are kept as they are, so the time left comes back exactly, unlike positions
    // and headings.
    w.u32(std::bit_cast<std::uint32_t>(r.timeLeft));
    w.u64(r.courseStamp);
    w.u8(static_cast<unsigned>(r.sampleRate));
    w.u8(static_cast<unsigned>(r.clips.size()));
    for (const std::string& clip : r.clips) {
        w.u8(static_cast<unsigned>(clip.size()));
        w.bytes(clip);
    }
    w.u32(static_cast<std::uint32_t>(r.samples.size()));
    for (const GhostSample& s : r.samples) {
        for (int axis = 0; axis < 3; ++axis)
            w.u16(static_cast<std::uint16_t>(quantizedCoordinate(s.position[axis])));
        w.u16(quantizedHeading(s.heading));
        w.u8(s.clip);
    }
    // The hash is taken before its own eight bytes are appended, so it covers everything up to
    // here.
    w.u64(cr::storage::checkHash(w.text()));
    return std::move(w.text());
}

DecodedGhost decodeGhost(std::string_view bytes) {
    // Tested first, so an oversized input is turned away before any hashing.
    if (bytes.size() > kMaxGhostFileSize) return refused("larger than any ghost file");
    if (bytes.size() < kMark.size() + 2 || bytes.substr(0, kMark.size()) != kMark)
        return refused("not a ghost file");
    Reader header(bytes.substr(kMark.size()));
    if (const unsigned format = header.u16(); format != kGhostFormat)
        return refused("format " + std::to_string(format) + ", this game reads format " +
                       std::to_string(kGhostFormat));
    // At least 14 bytes are needed: mark, format and check. Below that, taking 8 from the size
    // could cut into the mark and format, and the body could not be read from its seventh byte.
    if (bytes.size() < kMark.size() + 2 + 8) return refused("cut short");
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader check(bytes.substr(body.size()));
    if (check.u64() != cr::storage::checkHash(body))
        return refused("its check does not match its contents (cut short or damaged)");

    Reader in(body.substr(kMark.size() + 2));
    GhostRecording r;
    r.level = static_cast<int>(in.u8());
    r.horse = static_cast<int>(in.u8());
    r.timeLeft = std::bit_cast<float>(in.u32());
    r.courseStamp = in.u64();
    r.sampleRate = static_cast<int>(in.u8());
    const unsigned clipCount = in.u8();
    // One test covers all the reads above, since a failed read leaves the reader failed.
    if (!in.ok()) return refused("cut short");
    if (!std::isfinite(r.timeLeft) || r.timeLeft < 0.0f) return refused("time left out of range");
    if (r.sampleRate < 1 || r.sampleRate > 60) return refused("sample rate out of range");
    if (clipCount < 1 || clipCount > kMaxGhostClips) return refused("clip count out of range");
    for (unsigned i = 0; i < clipCount; ++i) {
        const std::size_t length = in.u8();
        const std::string_view name = in.bytes(length);
        if (!in.ok()) return refused("cut short");
        if (length == 0 || length > kMaxGhostClipName) return refused("clip name out of range");
        r.clips.emplace_back(name);
    }
    const std::uint32_t count = in.u32();
    if (!in.ok()) return refused("cut short");
    if (count < 1 || count > kMaxGhostSamples) return refused("sample count out of range");
    // The size must match exactly, so missing and surplus bytes are both refused: 100 samples need
    // 900 bytes. Passing this also means the reads in the loop below cannot run out, so they need
    // no test of their own.
    if (in.left() != std::size_t{count} * kSampleBytes)
        return refused("sample count does not match the file's size");
    r.samples.resize(count);
    for (GhostSample& s : r.samples) {
        for (int axis = 0; axis < 3; ++axis)
            s.position[axis] = coordinateOf(in.u16());
        s.heading = static_cast<float>(in.u16()) * (360.0f / 65536.0f);
        s.clip = static_cast<std::uint8_t>(in.u8());
        // Every index kept is below the clip count, so each sample of a returned recording names
        // an entry in its clips.
        if (s.clip >= clipCount) return refused("a sample names a clip the file does not hold");
    }
    return {std::move(r), ""};
}

}  // namespace game
