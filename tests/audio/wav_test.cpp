/*
 * Writes WAV data, reads it back and compares names, lengths, rates and samples with what went in.
 * The fixture gives each test a folder, where writing, loading, loading by name and exporting are
 * tried on real files, while encodeWav and loadWavMemory work on bytes alone. pcm16Wav builds its
 * bytes by hand, so that reading is also checked against data the writer did not produce. Broken
 * input comes from short texts and from valid files cut short or altered in the header. Writers
 * report success as an empty string; loaders return a result with ok() and an error text.
 */
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_loader.h"
#include "platform/audio/sound_synth.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class WavTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep the folders apart when several test processes
        // run at once.
        dir_ = fs::temp_directory_path() /
               ("cr_audio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    void writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when a loader opens it. Opening also empties an existing file, which lets the broken
        // cases reuse one name.
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

// Root mean square, used here as the measure of loudness: {0.5, -0.5} gives sqrt(0.5 / 2) = 0.5.
// An empty clip gives 0 instead of a division by zero.
double rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST_F(WavTest, SynthesizedClipSurvivesARoundTripThroughAFile) {
    const SoundClip knock = synthesizeClip("wood_knock", 48000).clip;
    ASSERT_EQ(writeWavFile(knock, file("knock.wav")), "");

    // Loaded at the rate it was written with, so there is no resampling and the samples can be
    // compared one by one.
    const ClipResult same = loadWavFile(file("knock.wav"), 48000);
    ASSERT_TRUE(same.ok()) << same.error;
    // The clip is named after the file, without its folder and extension.
    EXPECT_EQ(same.clip.name, "knock");
    EXPECT_EQ(same.clip.channels, 1);
    ASSERT_EQ(same.clip.frames(), knock.frames());
    float worst = 0.0f;
    for (std::size_t i = 0; i < knock.samples.size(); ++i) {
        worst = std::max(worst, std::fabs(same.clip.samples[i] - knock.samples[i]));
    }
    // The limit is two steps of the 16-bit scale, about 0.00006.
    EXPECT_LT(worst, 2.0f / 32768.0f);  // 16-bit quantisation only

    // Converted to another rate: the same duration and about the same loudness.
    const ClipResult resampled = loadWavFile(file("knock.wav"), 44100);
    ASSERT_TRUE(resampled.ok()) << resampled.error;
    EXPECT_EQ(resampled.clip.sampleRate, 44100);
    EXPECT_NEAR(resampled.clip.lengthSeconds(), knock.lengthSeconds(), 0.01);
    // At another rate the samples no longer line up with the originals, so loudness is compared
    // instead, to within a tenth.
    EXPECT_NEAR(rms(resampled.clip.samples), rms(knock.samples), 0.1 * rms(knock.samples));
}

TEST_F(WavTest, StereoKeepsItsSidesAndOutOfRangeSamplesAreClamped) {
    SoundClip clip;
    clip.sampleRate = 44100;
    clip.channels = 2;
    // Two frames, left before right: the first is in range, the second lies beyond it on both
    // sides.
    clip.samples = {0.5f, -0.25f, 3.0f, -3.0f};
    const std::vector<std::uint8_t> bytes = encodeWav(clip);
    // A header of 44 bytes and four samples of two bytes each.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    const ClipResult r = loadWavMemory(bytes.data(), bytes.size(), 44100, "pan");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.clip.channels, 2);
    ASSERT_EQ(r.clip.samples.size(), 4u);
    EXPECT_NEAR(r.clip.samples[0], 0.5f, 1e-4f);
    EXPECT_NEAR(r.clip.samples[1], -0.25f, 1e-4f);
    // The tolerance is needed: the largest 16-bit sample reads back as 32767 / 32768, about
    // 0.99997, not as 1.
    EXPECT_NEAR(r.clip.samples[2], 1.0f, 1e-4f);
    EXPECT_NEAR(r.clip.samples[3], -1.0f, 1e-4f);
}

// A 16-bit PCM file of exactly these samples (interleaved when `channels` is 2), with a chunk of
// `extra` bytes (padded to an even size) between the format and the samples when it is not empty.
std::vector<std::uint8_t> pcm16Wav(const std::vector<std::int16_t>& samples, int channels,
                                   std::uint32_t rate, const std::string& extra = "") {
    std::vector<std::uint8_t> out;
    // Appends the low `bytes` bytes of v, lowest first, as RIFF files store numbers: put(48000, 4)
    // gives 80 BB 00 00 in hex.
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto blockAlign = static_cast<std::uint32_t>(channels * 2);
    // Eight bytes of chunk header, the text, and a padding byte if its length is odd: "abc" takes
    // 8 + 3 + 1 = 12.
    const auto extraBytes =
        extra.empty() ? 0u : static_cast<std::uint32_t>(8 + extra.size() + extra.size() % 2);
    tag("RIFF");
    // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36. Eight samples with "abc" give 36 + 12 + 16 = 64.
    put(36 + extraBytes + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(rate, 4);
    put(rate * blockAlign, 4);
    put(blockAlign, 2);
    put(16, 2);
    if (!extra.empty()) {
        tag("LIST");
        // The chunk's size leaves out the padding byte, so a reader has to round it up to find the
        // next chunk. This is what the odd lengths test.
        put(static_cast<std::uint32_t>(extra.size()), 4);
        out.insert(out.end(), extra.begin(), extra.end());
        if (extra.size() % 2 != 0) out.push_back(0);
    }
    tag("data");
    put(dataBytes, 4);
    for (std::int16_t s : samples)
        put(static_cast<std::uint16_t>(s), 2);
    return out;
}

// 16-bit samples at the mixer's rate are read as s / 32768, the extremes included, with their
// channels kept apart and in order, whatever other chunk (of an odd size too) comes first.
TEST_F(WavTest, SixteenBitSamplesBecomeTheirExactFloatValues) {
    // Eight samples divide evenly into eight mono frames or four stereo ones, so the same list
    // serves both.
    const std::vector<std::int16_t> samples = {-32768, -16384, -1, 0, 1, 12345, 32767, 7};
    for (const auto& [channels, extra] :
         {std::pair{1, ""}, std::pair{2, ""}, std::pair{1, "abc"}, std::pair{2, "notes"}}) {
        SCOPED_TRACE(std::to_string(channels) + " channels, extra chunk \"" + extra + "\"");
        const std::vector<std::uint8_t> bytes = pcm16Wav(samples, channels, 48000, extra);
        const ClipResult r = loadWavMemory(bytes.data(), bytes.size(), 48000, "exact");
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.clip.channels, channels);
        ASSERT_EQ(r.clip.samples.size(), samples.size());
        // Exact comparison is right here: a 16-bit integer divided by a power of two fits a float
        // without rounding, so -32768 becomes exactly -1.
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(r.clip.samples[i], static_cast<float>(samples[i]) / 32768.0f) << i;
    }
}

// The broken cases patch this file at fixed offsets, so they depend on encodeWav writing a plain
// 44-byte header with the samples right after it.
std::vector<std::uint8_t> validWav() {
    SoundClip clip;
    clip.sampleRate = 48000;
    clip.samples.assign(64, 0.5f);
    return encodeWav(clip);
}

struct BrokenCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
};

TEST_F(WavTest, BrokenFilesGiveErrorsNamingTheFile) {
    std::vector<std::uint8_t> truncated = validWav();
    // Keeps the 12 bytes of the RIFF header and the 8 that open the format chunk, but none of the
    // format's fields.
    truncated.resize(20);
    std::vector<std::uint8_t> noChannels = validWav();
    noChannels[22] = 0;  // channel count
    std::vector<std::uint8_t> mp3Codec = validWav();
    mp3Codec[20] = 0x55;  // format tag: MPEG layer 3, which SDL does not decode
    std::vector<std::uint8_t> notWave = validWav();
    notWave[8] = 'A';  // "AAVE"
    std::vector<std::uint8_t> noData = validWav();
    // Keeps the header alone and sets the data size to zero to match, so the file is refused for
    // having no samples and not for ending too early.
    noData.resize(44);
    noData[40] = noData[41] = noData[42] = noData[43] = 0;

    const std::vector<BrokenCase> cases{
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated header", truncated},
        {"zero channels", noChannels},
        {"unsupported codec", mp3Codec},
        {"not WAVE", notWave},
        {"no samples", noData},
    };
    for (const BrokenCase& c : cases) {
        writeBytes("broken.wav", c.bytes);
        const ClipResult fromFile = loadWavFile(file("broken.wav"), 48000);
        EXPECT_FALSE(fromFile.ok()) << c.what;
        EXPECT_NE(fromFile.error.find("broken.wav"), std::string::npos) << fromFile.error;
        const ClipResult fromMemory = loadWavMemory(c.bytes.data(), c.bytes.size(), 48000, "mem");
        EXPECT_FALSE(fromMemory.ok()) << c.what;
        // A failed load must not hand back samples that were read before the error.
        EXPECT_TRUE(fromMemory.clip.samples.empty()) << c.what;
    }
    EXPECT_FALSE(loadWavMemory(nullptr, 0, 48000, "nothing").ok());
    EXPECT_FALSE(loadWavFile(file("broken.wav"), 0).ok());  // no target rate
}

TEST_F(WavTest, MissingFilesAndUnwritableFoldersGiveErrors) {
    const ClipResult missing = loadWavFile(file("absent.wav"), 48000);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("absent.wav"), std::string::npos);

    const SoundClip chime = synthesizeClip("chime", 22050).clip;
    // Writing must not create the absent folder; both calls have to report it instead.
    EXPECT_NE(writeWavFile(chime, file("no_such_folder/chime.wav")), "");
    EXPECT_NE(exportSynthesizedClips(file("no_such_folder"), 22050), "");
    SoundClip invalid;  // no rate
    EXPECT_NE(writeWavFile(invalid, file("invalid.wav")), "");
}

TEST_F(WavTest, NamedClipsPreferAFileAndFallBackToSynthesis) {
    SoundClip replacement;
    replacement.sampleRate = 48000;
    replacement.samples.assign(100, 0.2f);
    ASSERT_EQ(writeWavFile(replacement, file("chime.wav")), "");

    const ClipResult fromFile = loadNamedClip("chime", dir_.string(), 48000);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error;
    // The replacement's own length, about 2 ms, which the far longer synthesized chime could not
    // have.
    EXPECT_EQ(fromFile.clip.frames(), 100u);

    const ClipResult synthesized = loadNamedClip("wood_knock", dir_.string(), 48000);
    ASSERT_TRUE(synthesized.ok()) << synthesized.error;
    // Synthesis gives the same samples on each run, so the fallback can be compared exactly.
    EXPECT_EQ(synthesized.clip.samples, synthesizeClip("wood_knock", 48000).clip.samples);

    // This name could be synthesized, but a file that exists and cannot be read is an error.
    // Falling back would hide a damaged replacement.
    writeBytes("field_loop.wav", {'j', 'u', 'n', 'k'});
    EXPECT_FALSE(loadNamedClip("field_loop", dir_.string(), 48000).ok());
    EXPECT_FALSE(loadNamedClip("thunder", dir_.string(), 48000).ok());
    // Plain "chime" loads from this folder, so it is the path in the name that is refused.
    EXPECT_FALSE(loadNamedClip("../chime", dir_.string(), 48000).ok());
    EXPECT_FALSE(loadNamedClip("", dir_.string(), 48000).ok());
}

TEST_F(WavTest, ExportWritesEverySynthesizedClipAsALoadableFile) {
    // Export and loading use the same rate, so no resampling changes the frame counts compared
    // below.
    ASSERT_EQ(exportSynthesizedClips(dir_.string(), 22050), "");
    for (std::string_view name : synthesizedClipNames()) {
        const ClipResult r = loadWavFile(file(std::string(name) + ".wav"), 22050);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.clip.frames(), synthesizeClip(name, 22050).clip.frames()) << name;
    }
}

}  // namespace
}  // namespace cr
