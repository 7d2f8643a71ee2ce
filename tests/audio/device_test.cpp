#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace cr {
namespace {

std::shared_ptr<const SoundClip> silentClip(double seconds, int rate) {
    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = rate;
    clip->samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    return clip;
}

// The tests run with SDL_AUDIODRIVER=dummy: a device thread that pulls the mixer in real time.
TEST(AudioDevice, OpensTheDummyDeviceWhoseThreadPlaysVoicesToTheirEnd) {
    AudioDevice device;
    ASSERT_TRUE(device.open()) << device.error();
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.error(), "");
    EXPECT_EQ(device.driver(), "dummy");
    const VoiceId once = device.mixer().play(silentClip(0.05, device.mixer().sampleRate()));
    const VoiceId loop =
        device.mixer().play(silentClip(0.05, device.mixer().sampleRate()), 1.0f, true);
    ASSERT_NE(once, kNoVoice);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.mixer().isPlaying(once) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(device.mixer().isPlaying(once)) << "the device thread never pulled the mixer";
    EXPECT_TRUE(device.mixer().isPlaying(loop));

    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(device.open()) << device.error();  // and again after closing
}

TEST(AudioDevice, WithOutputOffUpdateAdvancesVoicesInRealTime) {
    AudioSettings settings;
    settings.output = false;
    settings.sampleRate = 44100;
    AudioDevice device(settings);
    EXPECT_FALSE(device.open());
    EXPECT_EQ(device.error(), "");  // switched off on purpose: not an error
    const VoiceId id = device.mixer().play(silentClip(1.0, 44100));
    ASSERT_NE(id, kNoVoice);
    // 64 Hz frames are 689.0625 audio frames each: only if the fractions carry over from call to
    // call do 64 of them add up to the clip's 44100 frames.
    for (int frame = 0; frame < 63; ++frame)
        device.update(1.0 / 64.0);
    EXPECT_TRUE(device.mixer().isPlaying(id));
    device.update(1.0 / 64.0);
    EXPECT_FALSE(device.mixer().isPlaying(id));
    // Nonsense frame times are ignored rather than trusted.
    const VoiceId loop = device.mixer().play(silentClip(0.1, 44100), 1.0f, true);
    for (double dt : {-1.0, 0.0, std::nan(""), 1e300})
        device.update(dt);
    EXPECT_TRUE(device.mixer().isPlaying(loop));
}

}  // namespace
}  // namespace cr
