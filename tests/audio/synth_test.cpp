#include "platform/audio/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace cr {
namespace {

struct SynthCase {
    const char* name;
    double minSeconds, maxSeconds;
};

void PrintTo(const SynthCase& c, std::ostream* os) {
    *os << c.name;
}

class SynthesizedClipTest : public ::testing::TestWithParam<SynthCase> {};

double rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

TEST_P(SynthesizedClipTest, HasItsLengthIsAudibleAndStaysInRange) {
    const SynthCase c = GetParam();
    const ClipResult r = synthesizeClip(c.name, 48000);
    ASSERT_TRUE(r.ok()) << r.error;
    const SoundClip& clip = r.clip;
    EXPECT_EQ(clip.name, c.name);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.sampleRate, 48000);
    EXPECT_GE(clip.lengthSeconds(), c.minSeconds);
    EXPECT_LE(clip.lengthSeconds(), c.maxSeconds);
    const auto [lo, hi] = std::minmax_element(clip.samples.begin(), clip.samples.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_GT(std::max(-*lo, *hi), 0.3f) << "too quiet to hear";
    EXPECT_GT(rms(clip.samples), 0.01) << "silent";
    EXPECT_TRUE(std::all_of(clip.samples.begin(), clip.samples.end(),
                            [](float v) { return std::isfinite(v); }));
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SynthesizedClipTest,
    ::testing::Values(SynthCase{"wood_knock", 0.25, 0.35}, SynthCase{"chime", 0.8, 1.5},
                      SynthCase{"field_loop", 8.0, 10.0}, SynthCase{"mountain_loop", 8.0, 12.0},
                      SynthCase{"hoofbeat", 0.1, 0.2}, SynthCase{"hoof_landing", 0.3, 0.6},
                      SynthCase{"pole_clatter", 1.0, 2.0}, SynthCase{"applause", 2.5, 4.5},
                      SynthCase{"crowd_sigh", 1.2, 2.5}, SynthCase{"arena_murmur", 6.0, 10.0}),
    [](const auto& param) { return std::string(param.param.name); });

class SynthesizedLoopTest : public ::testing::TestWithParam<const char*> {};

// Jumping from the last sample back to the first must be no bigger than an ordinary step inside
// the clip: a seam would be a click at every repeat. The median step is the wind's; bird chirps
// make far larger steps, so they must not set the bar. An unblended loop point jumps by about
// the signal's own level, some 25 to 60 median steps here.
TEST_P(SynthesizedLoopTest, JoinsWithoutAStep) {
    const std::vector<float> s = synthesizeClip(GetParam(), 48000).clip.samples;
    ASSERT_GT(s.size(), 2u);
    std::vector<double> steps;
    for (std::size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    const double medianStep = steps[steps.size() / 2];
    const double seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, 5.0 * medianStep) << "seam " << seam << ", median step " << medianStep;
    // A loop that merely starts and ends near zero would pass the above; the ambience must not
    // fade out at its ends.
    const std::size_t tenth = s.size() / 10;
    EXPECT_GT(rms({s.begin(), s.begin() + static_cast<std::ptrdiff_t>(tenth)}), 0.3 * rms(s));
    EXPECT_GT(rms({s.end() - static_cast<std::ptrdiff_t>(tenth), s.end()}), 0.3 * rms(s));
}

INSTANTIATE_TEST_SUITE_P(Loops, SynthesizedLoopTest,
                         ::testing::Values("field_loop", "mountain_loop", "arena_murmur"),
                         [](const auto& param) { return std::string(param.param); });

TEST(SoundSynth, IsDeterministicAndFollowsTheSampleRate) {
    for (std::string_view name : synthesizedClipNames()) {
        const SoundClip a = synthesizeClip(name, 48000).clip;
        const SoundClip b = synthesizeClip(name, 48000).clip;
        EXPECT_EQ(a.samples, b.samples) << name;
        const SoundClip low = synthesizeClip(name, 22050).clip;
        EXPECT_NEAR(low.lengthSeconds(), a.lengthSeconds(), 1e-3) << name;
        EXPECT_EQ(low.sampleRate, 22050);
    }
}

TEST(SoundSynth, UnknownNamesAndBadRatesGiveErrors) {
    EXPECT_FALSE(canSynthesize("thunder"));
    EXPECT_TRUE(canSynthesize("chime"));
    const ClipResult unknown = synthesizeClip("thunder", 48000);
    EXPECT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error.find("thunder"), std::string::npos);
    for (int rate : {0, -48000, 100, 1000000}) {
        const ClipResult r = synthesizeClip("chime", rate);
        EXPECT_FALSE(r.ok()) << rate;
        EXPECT_TRUE(r.clip.samples.empty());
    }
}

}  // namespace
}  // namespace cr
