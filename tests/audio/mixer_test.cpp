#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/soft_clip.h"

namespace cr {
namespace {

constexpr int kRate = 48000;

std::shared_ptr<const SoundClip> constantClip(std::size_t frames, float value, int channels = 1) {
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = kRate;
    clip->channels = channels;
    clip->samples.assign(frames * static_cast<std::size_t>(channels), value);
    return clip;
}

// Frame i holds (i + 1) / 100, so every position in the clip is recognisable in the output.
std::shared_ptr<const SoundClip> rampClip(std::size_t frames) {
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = kRate;
    for (std::size_t i = 0; i < frames; ++i)
        clip->samples.push_back((i + 1) / 100.0f);
    return clip;
}

std::vector<float> pull(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames, -7.0f);  // garbage: mix must overwrite every value
    mixer.mix(out.data(), frames);
    return out;
}

class VoiceEndTest : public ::testing::TestWithParam<std::size_t> {};

// However the device slices its buffers, a one-shot voice plays exactly its frames, then ends.
TEST_P(VoiceEndTest, OneShotEndsAfterItsLastFrameWhateverTheChunkSize) {
    const std::size_t chunk = GetParam();
    const std::size_t length = 1000;
    Mixer mixer(kRate);
    const VoiceId id = mixer.play(constantClip(length, 0.25f), 1.0f, false);
    ASSERT_NE(id, kNoVoice);
    std::size_t pulled = 0;
    std::size_t sounding = 0;
    while (pulled < length + 500) {
        const std::vector<float> out = pull(mixer, chunk);
        for (std::size_t f = 0; f < chunk; ++f) {
            if (out[2 * f] != 0.0f) {
                EXPECT_FLOAT_EQ(out[2 * f], 0.25f);
                EXPECT_FLOAT_EQ(out[2 * f + 1], 0.25f);
                ++sounding;
            }
        }
        pulled += chunk;
        EXPECT_EQ(mixer.isPlaying(id), pulled < length) << "after " << pulled << " frames";
    }
    EXPECT_EQ(sounding, length);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Chunks, VoiceEndTest, ::testing::Values(1, 7, 999, 1000, 4096));

TEST(Mixer, LoopingVoiceWrapsToItsStartAndKeepsPlaying) {
    Mixer mixer(kRate);
    const VoiceId id = mixer.play(rampClip(10), 1.0f, true);
    const std::vector<float> out = pull(mixer, 25);
    for (std::size_t f = 0; f < 25; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], ((f % 10) + 1) / 100.0f) << "frame " << f;
    }
    EXPECT_TRUE(mixer.isPlaying(id));
}

TEST(Mixer, AdvanceMovesVoicesLikeMixingWithoutSound) {
    Mixer mixer(kRate);
    const VoiceId loop = mixer.play(rampClip(10), 1.0f, true);
    const VoiceId once = mixer.play(constantClip(30, 0.0f), 1.0f, false);
    mixer.advance(25);
    EXPECT_TRUE(mixer.isPlaying(once));
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 6 / 100.0f);  // 26th frame of the loop: index 5
    mixer.advance(4);
    EXPECT_FALSE(mixer.isPlaying(once));  // 30 frames in total
    EXPECT_TRUE(mixer.isPlaying(loop));
    mixer.advance(10 * 1000 + 3);  // many wraps at once
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 4 / 100.0f);
}

TEST(Mixer, TwoVoicesAreSummedMonoToBothSidesStereoPerSide) {
    Mixer mixer(kRate);
    auto stereo = std::make_shared<SoundClip>();
    stereo->sampleRate = kRate;
    stereo->channels = 2;
    stereo->samples = {0.1f, -0.2f, 0.1f, -0.2f};
    mixer.play(stereo, 1.0f, true);
    mixer.play(constantClip(4, 0.3f), 0.5f, true);  // 0.15 on both sides
    const std::vector<float> out = pull(mixer, 3);
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], 0.25f);
        EXPECT_FLOAT_EQ(out[2 * f + 1], -0.05f);
    }
}

TEST(Mixer, LoudSumsAreTurnedDownToTheCeilingAndBendSmoothly) {
    Mixer mixer(kRate);
    for (int i = 0; i < 3; ++i)
        mixer.play(constantClip(8, 0.9f), 1.0f, true);
    // 2.7 summed: the limiter brings it to its ceiling, the soft clip bends what passes the knee.
    const float loud = pull(mixer, 1)[0];
    EXPECT_NEAR(loud, softClip(BusLimiter::kCeiling), 1e-4f);
    EXPECT_LT(loud, BusLimiter::kCeiling);
    // The curve is odd, the identity below the knee, rising, and never past full scale.
    float previous = 0.0f;
    for (float x : {0.1f, 0.5f, 0.6f, 0.7f, 1.0f, 2.0f, 10.0f, 1e9f}) {
        const float y = softClip(x);
        EXPECT_EQ(softClip(-x), -y);
        if (x <= kSoftClipKnee) {
            EXPECT_FLOAT_EQ(y, x);
        }
        EXPECT_GE(y, previous) << x;
        EXPECT_LE(y, 1.0f) << x;
        previous = y;
    }
    // Continuous at the knee: no step in the curve.
    EXPECT_NEAR(softClip(kSoftClipKnee + 1e-4f), kSoftClipKnee + 1e-4f, 1e-5f);
}

TEST(Mixer, StopVolumeAndStopAllControlVoices) {
    Mixer mixer(kRate);
    const VoiceId a = mixer.play(constantClip(100, 0.2f), 1.0f, true);
    const VoiceId b = mixer.play(constantClip(100, 0.1f), 1.0f, true);
    mixer.setVolume(a, 0.5f);
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 0.2f);
    mixer.stop(a);
    EXPECT_FALSE(mixer.isPlaying(a));
    EXPECT_TRUE(mixer.isPlaying(b));
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 0.1f);
    mixer.stop(a);      // already stopped: ignored
    mixer.stop(12345);  // never existed: ignored
    mixer.setVolume(12345, 1.0f);
    mixer.setVolume(b, 7.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 0.1f);
    mixer.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 0.05f);
    mixer.stopAll();
    EXPECT_FALSE(mixer.isPlaying(b));
    EXPECT_EQ(pull(mixer, 1)[0], 0.0f);
    EXPECT_FALSE(mixer.isPlaying(kNoVoice));
}

TEST(Mixer, RejectsClipsItCannotPlay) {
    Mixer mixer(kRate);
    auto otherRate = std::make_shared<SoundClip>(*constantClip(10, 0.1f));
    otherRate->sampleRate = 44100;
    auto threeChannels = std::make_shared<SoundClip>(*constantClip(10, 0.1f, 3));
    const std::vector<std::shared_ptr<const SoundClip>> bad{nullptr, constantClip(0, 0.0f),
                                                            otherRate, threeChannels};
    for (const auto& clip : bad)
        EXPECT_EQ(mixer.play(clip), kNoVoice);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, VoiceLimitRefusesExtraVoicesAndIdsAreNeverReused) {
    Mixer mixer(kRate);
    auto clip = constantClip(10, 0.01f);
    std::vector<VoiceId> ids;
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i)
        ids.push_back(mixer.play(clip));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kNoVoice), 0);
    EXPECT_EQ(mixer.play(clip), kNoVoice);
    pull(mixer, 10);  // every voice ends
    const VoiceId fresh = mixer.play(clip);
    EXPECT_NE(fresh, kNoVoice);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fresh), 0);
    EXPECT_FALSE(mixer.isPlaying(ids.front()));
}

// The audio thread mixes while the game thread starts and stops voices.
TEST(Mixer, GameAndAudioThreadsCanUseItTogether) {
    Mixer mixer(kRate);
    std::atomic<bool> done{false};
    std::atomic<bool> outOfRange{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!done) {
            mixer.mix(out.data(), 256);
            for (float v : out) {
                if (!(v >= -1.0f && v <= 1.0f)) outOfRange = true;
            }
        }
    });
    auto clip = constantClip(300, 0.5f);
    for (int i = 0; i < 2000; ++i) {
        const VoiceId id = mixer.play(clip, 1.0f, i % 3 == 0);
        if (i % 2 == 0) mixer.stop(id);
        if (i % 97 == 0) mixer.stopAll();
    }
    done = true;
    audio.join();
    EXPECT_FALSE(outOfRange);
    mixer.stopAll();
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

}  // namespace
}  // namespace cr

namespace cr {
namespace {

// The two gain groups: an effect on the left channel and an ambience loop on the right, both
// playing while the player's volumes change. Each group's gain reaches its own voices only, from
// the very next block, and a voice's own volume still applies on top.
TEST(MixerGroups, EachGroupsVolumeScalesOnlyItsOwnVoicesFromTheNextBlock) {
    struct Case {
        float effects;
        float ambience;
        float expectedLeft;   // the effect: 0.4 at voice volume 0.5
        float expectedRight;  // the ambience loop: 0.4 at voice volume 1
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.2f, 0.4f},   {0.7f, 1.0f, 0.14f, 0.4f}, {1.0f, 0.3f, 0.2f, 0.12f},
        {0.0f, 1.0f, 0.0f, 0.4f},   {1.0f, 0.0f, 0.2f, 0.0f},  {0.5f, 0.5f, 0.1f, 0.2f},
        {0.0f, 0.0f, 0.0f, 0.0f},   {1.5f, -0.2f, 0.2f, 0.0f},  // out of range: clamped to 0..1
        {0.1f, 0.9f, 0.02f, 0.36f},
    };
    auto sided = [](float left, float right) {
        auto clip = std::make_shared<SoundClip>();
        clip->sampleRate = kRate;
        clip->channels = 2;
        for (int f = 0; f < 64; ++f) {
            clip->samples.push_back(left);
            clip->samples.push_back(right);
        }
        return std::shared_ptr<const SoundClip>(std::move(clip));
    };
    Mixer mixer(kRate);
    ASSERT_NE(mixer.play(sided(0.4f, 0.0f), 0.5f, true, SoundGroup::Effects), kNoVoice);
    ASSERT_NE(mixer.play(sided(0.0f, 0.4f), 1.0f, true, SoundGroup::Ambience), kNoVoice);
    for (const Case& c : cases) {
        mixer.setGroupVolume(SoundGroup::Effects, c.effects);
        mixer.setGroupVolume(SoundGroup::Ambience, c.ambience);
        const std::vector<float> out = pull(mixer, 16);
        for (std::size_t f = 0; f < 16; ++f) {
            EXPECT_NEAR(out[2 * f], c.expectedLeft, 1e-6f) << c.effects << " / " << c.ambience;
            EXPECT_NEAR(out[2 * f + 1], c.expectedRight, 1e-6f) << c.effects << " / " << c.ambience;
        }
    }
    EXPECT_FLOAT_EQ(mixer.groupVolume(SoundGroup::Effects), 0.1f);
    EXPECT_FLOAT_EQ(mixer.groupVolume(SoundGroup::Ambience), 0.9f);
}

// A voice started while its group is silent stays silent, and comes in when the group is turned
// back up; a voice without a group is an effect.
TEST(MixerGroups, AVoiceStartedInAMutedGroupJoinsItsGroupsLaterVolume) {
    Mixer mixer(kRate);
    mixer.setGroupVolume(SoundGroup::Ambience, 0.0f);
    mixer.play(constantClip(64, 0.25f), 1.0f, true, SoundGroup::Ambience);
    EXPECT_FLOAT_EQ(pull(mixer, 8)[0], 0.0f);
    mixer.play(constantClip(64, 0.1f), 1.0f, true);  // Effects
    EXPECT_FLOAT_EQ(pull(mixer, 8)[0], 0.1f);
    mixer.setGroupVolume(SoundGroup::Ambience, 0.8f);
    EXPECT_FLOAT_EQ(pull(mixer, 8)[0], 0.1f + 0.2f);
}

}  // namespace
}  // namespace cr
