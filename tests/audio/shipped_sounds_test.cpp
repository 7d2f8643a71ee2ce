// content/sounds ships each synthesized sound as a WAV file (written by cr_write_sounds), and the
// game plays the file. A file left behind after the synthesizer changed would play the old sound:
// each must hold what the synthesizer makes now, to within 16-bit rounding (the decoder divides
// by 32768 what the encoder multiplied by 32767).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_synth.h"
#include "platform/audio/wav_file.h"

namespace cr {
namespace {

TEST(ShippedSounds, EachIsTheSynthesizedSoundAtTheMixersRate) {
    const std::filesystem::path folder = std::filesystem::path(CR_CONTENT_DIR) / "sounds";
    for (std::string_view name : synthesizedClipNames()) {
        SCOPED_TRACE(std::string(name));
        const std::filesystem::path file = folder / (std::string(name) + ".wav");
        const ClipResult shipped = loadWavFile(file.string(), Mixer::kDefaultSampleRate);
        ASSERT_TRUE(shipped.ok()) << shipped.error << " (run cr_write_sounds content/sounds)";
        const ClipResult made = synthesizeClip(name, Mixer::kDefaultSampleRate);
        ASSERT_TRUE(made.ok()) << made.error;
        EXPECT_EQ(shipped.clip.sampleRate, made.clip.sampleRate);
        EXPECT_EQ(shipped.clip.channels, made.clip.channels);
        ASSERT_EQ(shipped.clip.samples.size(), made.clip.samples.size())
            << "the file is stale: run cr_write_sounds content/sounds";
        float worst = 0.0f;
        for (std::size_t i = 0; i < made.clip.samples.size(); ++i)
            worst = std::max(worst, std::abs(shipped.clip.samples[i] - made.clip.samples[i]));
        EXPECT_LE(worst, 2.0f / 32767.0f)
            << "the file is stale: run cr_write_sounds content/sounds";
    }
}

}  // namespace
}  // namespace cr
