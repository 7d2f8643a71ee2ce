// The ghost's file and path: a recorded path comes back from the file within the file's steps;
// a cut, flipped, foreign or absurd file is refused; the store drops what it cannot replay and
// only a round with more time left replaces the stored one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <glm/geometric.hpp>

#include "platform/storage/check_hash.h"
#include "state/ghost_file.h"
#include "state/ghost_path.h"
#include "state/ghost_store.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A ride along straight legs at a steady speed, so the linear interpolation between samples is
// exact and only the file's rounding remains: up a line heading 350, across the 0/360 wrap to
// heading 10, then back down at heading 190. Frames fall at uneven times.
struct Leg {
    double until;
    glm::vec3 velocity;
    float heading;
    const char* clip;
};
const Leg kLegs[] = {{0.35, {0, 0, 0}, 350.0f, "IdleA"},
                     {4.0, {-1.7, 0, 9.8}, 350.0f, "Run"},
                     {4.6, {1.7, 3.0, 9.8}, 10.0f, "Jump"},
                     {5.2, {1.7, -3.0, 9.8}, 10.0f, "Jump"},
                     {9.0, {-9.0, 0, -4.0}, 190.0f, "Run"}};

GhostPose truePose(double t) {
    glm::vec3 at(2.0f, 0.0f, -30.0f);
    double from = 0.0;
    for (const Leg& leg : kLegs) {
        const double upTo = std::min(t, leg.until);
        at += leg.velocity * static_cast<float>(std::max(0.0, upTo - from));
        if (t <= leg.until) return {at, leg.heading, leg.clip};
        from = leg.until;
    }
    return {at, kLegs[std::size(kLegs) - 1].heading, "Run"};
}

GhostRecording recordedRide() {
    GhostPathRecorder recorder;
    constexpr double kFrames[] = {1.0 / 30, 1.0 / 90, 1.0 / 45, 1.0 / 144, 1.0 / 60};
    int i = 0;
    for (double t = 0.0; t <= 9.0; t += kFrames[i++ % 5])
        recorder.observe(t, truePose(t));
    recorder.observe(9.0, truePose(9.0));
    GhostRecording r = recorder.recording();
    r.level = 3;
    r.horse = 2;
    r.timeLeft = 61.4173f;
    r.courseStamp = 0x0123456789abcdefull;
    return r;
}

// Half a step on each axis, the most the file's rounding moves a point.
const float kRounding = kPositionStep * 0.5f * std::sqrt(3.0f) + 1e-4f;

TEST(GhostPath, ComesBackFromTheFileWithinItsSteps) {
    const GhostRecording recorded = recordedRide();
    EXPECT_EQ(recorded.samples.size(), 91u);  // 0 to 9 s at 10 a second
    const DecodedGhost decoded = decodeGhost(encodeGhost(recorded));
    ASSERT_TRUE(decoded.recording) << decoded.problem;
    const GhostRecording& r = *decoded.recording;
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.horse, 2);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.timeLeft), std::bit_cast<std::uint32_t>(61.4173f));
    EXPECT_EQ(r.courseStamp, 0x0123456789abcdefull);
    EXPECT_EQ(r.clips, (std::vector<std::string>{"IdleA", "Run", "Jump"}));
    // Away from the corners of the path (where a sample interval spans two legs) the replay is
    // the ride itself, to the file's rounding.
    for (double t = 0.0; t <= 9.0; t += 0.037) {
        bool nearCorner = false;
        for (const Leg& leg : kLegs)
            nearCorner = nearCorner || std::abs(t - leg.until) < 0.1;
        if (nearCorner) continue;
        SCOPED_TRACE(t);
        const GhostPose replayed = ghostPoseAt(r, t);
        const GhostPose truth = truePose(t);
        EXPECT_LE(glm::length(replayed.position - truth.position), kRounding);
        EXPECT_LE(std::abs(headingDifference(truth.heading, replayed.heading)), 0.01f);
        EXPECT_EQ(replayed.clip, truth.clip);
    }
    // Before the start and after the end the ghost stands at the ends of its path.
    EXPECT_LE(glm::length(ghostPoseAt(r, -1.0).position - truePose(0).position), kRounding);
    EXPECT_LE(glm::length(ghostPoseAt(r, 60.0).position - truePose(9.0).position), kRounding);
}

TEST(GhostPath, TurnsTheShortWayAcrossNorth) {
    GhostPathRecorder recorder;
    recorder.observe(0.0, {{0, 0, 0}, 350.0f, "Run"});
    recorder.observe(0.1, {{0, 0, 1}, 10.0f, "Run"});
    const GhostPose half = ghostPoseAt(recorder.recording(), 0.05);
    EXPECT_NEAR(std::fmod(half.heading + 360.0f, 360.0f), 0.0f, 0.01f);
}

// Re-seals bytes whose body was changed, so a test reaches the checks behind the check hash.
std::string resealed(std::string bytes) {
    const std::uint64_t check =
        cr::storage::checkHash(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() - 8 + i] = static_cast<char>((check >> (8 * i)) & 0xFF);
    return bytes;
}

// Offsets of the header's fields (see ghost_file.h).
constexpr std::size_t kFormatAt = 4, kLeftAt = 8, kRateAt = 20, kClipCountAt = 21, kFirstClip = 22;
std::size_t sampleCountAt(const GhostRecording& r) {
    std::size_t at = kFirstClip;
    for (const auto& c : r.clips)
        at += 1 + c.size();
    return at;
}

TEST(GhostFile, RefusesWhatIsNotAGoodFile) {
    const GhostRecording ride = recordedRide();
    const std::string good = encodeGhost(ride);
    const std::size_t countAt = sampleCountAt(ride);
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
        const char* problem;
    };
    // Sets `count` bytes from `at` to `value` and reseals the file.
    auto setting = [](std::size_t at, char value, int count = 1) {
        return [=](std::string b) {
            for (int i = 0; i < count; ++i)
                b[at + static_cast<std::size_t>(i)] = value;
            return resealed(b);
        };
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "not a ghost file"},
        {"another file", [](std::string) { return std::string("{\"format\": 1}"); },
         "not a ghost file"},
        {"format 2", setting(kFormatAt, 2), "format 2"},
        {"the last byte cut", [](std::string b) { return b.substr(0, b.size() - 1); },
         "check does not match"},
        {"one sample cut, resealed",
         [](std::string b) { return resealed(b.erase(b.size() - 8 - 9, 9)); },
         "does not match the file's size"},
        {"four billion samples", setting(countAt, '\xff', 4), "sample count out of range"},
        {"no samples",
         [&](std::string b) {
             b.erase(countAt + 4, ride.samples.size() * 9);
             return setting(countAt, 0, 4)(b);
         },
         "sample count out of range"},
        {"no clips", setting(kClipCountAt, 0), "clip count out of range"},
        {"a clip name longer than any", setting(kFirstClip, '\xff'), "clip name out of range"},
        {"a sample naming clip 9 of 3", setting(good.size() - 8 - 1, 9), "names a clip"},
        {"sample rate 0", setting(kRateAt, 0), "sample rate"},
        {"time left not a number", setting(kLeftAt, '\xff', 4), "time left"},
        {"larger than any ghost",
         [](std::string b) { return b + std::string(kMaxGhostFileSize, '\0'); }, "larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedGhost d = decodeGhost(c.change(good));
        EXPECT_FALSE(d.recording);
        EXPECT_NE(d.problem.find(c.problem), std::string::npos) << d.problem;
    }
}

TEST(GhostFile, RefusesEveryCutAndEveryFlippedBit) {
    const std::string good = encodeGhost(recordedRide());
    ASSERT_TRUE(decodeGhost(good).recording);
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(decodeGhost(good.substr(0, length)).recording) << length << " bytes";
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            EXPECT_FALSE(decodeGhost(flipped).recording) << "byte " << at << " bit " << bit;
        }
    }
}

class GhostStore : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("cr_ghost_store_" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    GhostRecording ride(float timeLeft, std::uint64_t stamp = 7) {
        GhostRecording r = recordedRide();
        r.timeLeft = timeLeft;
        r.courseStamp = stamp;
        return r;
    }
    std::optional<GhostRecording> load(std::uint64_t stamp = 7) {
        return loadGhost(folder, 3, 2, stamp, [this](const std::string& l) { log.push_back(l); });
    }
    bool keep(const GhostRecording& r) {
        return keepGhostIfBetter(folder, r, [this](const std::string& l) { log.push_back(l); });
    }
    fs::path file() const { return ghostPath(folder, 3, 2); }

    fs::path folder;
    std::vector<std::string> log;
};

TEST_F(GhostStore, OnlyARoundWithMoreTimeLeftReplacesTheStoredOne) {
    struct Case {
        float stored, ridden;
        bool replaces;
    };
    for (const Case c :
         {Case{40.0f, 40.5f, true}, Case{40.0f, 40.0f, false}, Case{40.0f, 12.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.stored << " stored, " << c.ridden << " ridden");
        fs::remove_all(folder);
        EXPECT_TRUE(keep(ride(c.stored)));  // the first clear round is kept: nothing to beat
        EXPECT_EQ(keep(ride(c.ridden)), c.replaces);
        ASSERT_TRUE(load());
        EXPECT_EQ(load()->timeLeft, c.replaces ? c.ridden : c.stored);
    }
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(GhostStore, AGhostOfAChangedCourseIsRemovedAndBeatsNothing) {
    ASSERT_TRUE(keep(ride(50.0f, 7)));
    EXPECT_FALSE(load(8));  // the course's stamp is now 8
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("earlier version of this course"), std::string::npos) << log[0];
    EXPECT_TRUE(keep(ride(10.0f, 8)));  // a slower round on the new course is its first ghost
    EXPECT_EQ(load(8)->timeLeft, 10.0f);
}

TEST_F(GhostStore, ADamagedFileIsKeptAsideOnceAndBeatsNothing) {
    ASSERT_TRUE(keep(ride(50.0f)));
    {
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x5a');
    }
    EXPECT_FALSE(load());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(fs::exists(fs::path(file()) += ".damaged-1"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot be replayed"), std::string::npos) << log[0];
    EXPECT_FALSE(load());
    EXPECT_EQ(log.size(), 1u);  // said once: the file is out of the way
    EXPECT_TRUE(keep(ride(5.0f)));
}

TEST_F(GhostStore, TheFileOfAnotherLevelOrHorseUnderThisNameIsRefused) {
    GhostRecording other = ride(50.0f);
    other.level = 4;
    fs::create_directories(folder);
    std::ofstream(file(), std::ios::binary) << encodeGhost(other);
    EXPECT_FALSE(load());
    EXPECT_TRUE(fs::exists(fs::path(file()) += ".damaged-1"));
}

TEST_F(GhostStore, AFolderThatCannotBeWrittenLeavesTheRideUnsavedWithAReason) {
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the folder should be";
    EXPECT_FALSE(keep(ride(50.0f)));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("could not save"), std::string::npos) << log.back();
    fs::remove(folder);
}

}  // namespace
}  // namespace game
