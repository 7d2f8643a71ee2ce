// The sounds of the ride: footfalls in the rhythm of the gait, the landing, the knock with the
// poles' clatter and the crowd's sigh, applause and a chime for a clear round, and all of them at
// once mixed without clipping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "fence_rig.h"
#include "game_world.h"
#include "level/hoofbeats.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/soft_clip.h"
#include "platform/audio/sound_source.h"
#include "rider/camera_rotation.h"

namespace game::test {
namespace {

int soundsOf(cr::World& world, const std::string& object) {
    int n = 0;
    for (const auto& line : world.trace().lines()) {
        if (line["event"] == "sound" && line["object"] == object) ++n;
    }
    return n;
}

TEST(Hoofbeats, CountsTheBeatsPassedAcrossTheLoopsEnd) {
    const std::array<float, 3> canter{0.0f, 0.18f, 0.36f};
    struct Case {
        float from, to;
        int beats;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 1},  // a clip's very first frame sounds its first beat
        {0.0f, 0.1f, 0},  {0.1f, 0.18f, 1}, {0.18f, 0.18f, 0},  // paused: nothing again
        {0.1f, 0.5f, 2},  {0.9f, 0.05f, 1}, {0.3f, 0.2f, 3},    // round the end: 0.36, 0, 0.18
        {0.5f, 0.99f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hoofbeats::beatsBetween(canter, c.from, c.to), c.beats)
            << c.from << " to " << c.to;
    }
    EXPECT_EQ(Hoofbeats::beatsOf("Walk").size(), 4u);
    EXPECT_EQ(Hoofbeats::beatsOf("Run").size(), 3u);
    EXPECT_TRUE(Hoofbeats::beatsOf("IdleA").empty());
    EXPECT_TRUE(Hoofbeats::beatsOf("Jump").empty());
}

// Ridden on open ground away from the course: four footfalls in every walk cycle, three in every
// canter stride, none standing.
TEST(Hoofbeats, FollowTheGaitTheClipShows) {
    struct Gait {
        const char* clip;
        float stick;
        int beatsPerCycle;
    };
    for (const Gait& gait :
         {Gait{"Walk", 0.04f, 4}, Gait{"Run", 1.0f, 3}, Gait{"IdleA", 0.0f, 0}}) {
        SCOPED_TRACE(gait.clip);
        GameWorld g({.scenes = CR_CONTENT_DIR "/scenes"});
        g.frames(1);
        g.closeBriefing();
        g.place({-600.0f, 0.0f, -600.0f});
        g.stick(0.0f, gait.stick);
        g.seconds(0.5);  // into the gait
        const auto* clips = g.rider().component<cr::ClipPlayer>();
        ASSERT_EQ(clips->currentClip(), gait.clip);
        const auto* hooves = g.rider().component<Hoofbeats>();
        ASSERT_NE(hooves, nullptr);
        const int before = hooves->footfallsPlayed();
        const int soundsBefore = soundsOf(g.world, "Sounds/Hoofbeat");
        constexpr double kSeconds = 6.0;
        g.seconds(kSeconds);
        ASSERT_EQ(clips->currentClip(), gait.clip) << "changed gait on the way";
        const double cycles = kSeconds / clips->clipLength(gait.clip);
        const int footfalls = hooves->footfallsPlayed() - before;
        EXPECT_NEAR(footfalls, gait.beatsPerCycle * cycles, 1.0);
        // Each beat is heard: at 60 frames a second no two fall in one frame.
        EXPECT_EQ(soundsOf(g.world, "Sounds/Hoofbeat") - soundsBefore, footfalls);
    }
}

TEST(RideSounds, AJumpLandsWithAThudAndAKnockClattersAndSighs) {
    const auto at60 = [](int) { return 1.0 / 60.0; };
    {
        measure::FenceRig rig(CR_CONTENT_DIR, 1, 1);
        ASSERT_TRUE(rig.jumpAt(1, measure::JumpPath::SpaceKey, 3.9f, at60).clean());
        EXPECT_EQ(soundsOf(rig.world, "Sounds/Landing"), 1) << "the ride up's strides are no jumps";
        EXPECT_EQ(soundsOf(rig.world, "Sounds/Clatter"), 0);
        EXPECT_EQ(soundsOf(rig.world, "Sounds/Sigh"), 0);
    }
    measure::FenceRig rig(CR_CONTENT_DIR, 1, 1);
    rig.jumpAt(1, measure::JumpPath::SpaceKey, -1.0f, at60);
    ASSERT_EQ(rig.manager().FaultCounter, 1);
    EXPECT_EQ(soundsOf(rig.world, "Sounds/WoodHit"), 1);
    EXPECT_EQ(soundsOf(rig.world, "Sounds/Clatter"), 1);
    EXPECT_EQ(soundsOf(rig.world, "Sounds/Sigh"), 1);
    EXPECT_EQ(soundsOf(rig.world, "Sounds/Landing"), 0);
}

TEST(RideSounds, TheCrowdApplaudsAClearRoundAndSighsAtEachFault) {
    {
        GameWorld g;
        g.frames(1);
        g.closeBriefing();
        ASSERT_TRUE(g.rideForward(
            {0, 0, 0}, [&] { return g.find("Camera")->component<CameraRotation>()->enabled(); }));
        g.frames(10);
        EXPECT_EQ(g.count("sound", "object", "Sounds/Applause"), 1);
        EXPECT_EQ(g.count("sound", "object", "Sounds/ClearChime"), 1);
        EXPECT_EQ(g.count("sound", "object", "Sounds/Sigh"), 0);
        // The hurdles' own chime is the game manager's, once per hurdle as before.
        EXPECT_EQ(g.count("sound", "object", "Sounds/Achievement"), 10);
    }
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    ASSERT_TRUE(g.rideForward({8, 0, 0}, [&] { return g.manager().FaultCounter >= 3; }));
    g.frames(2);
    EXPECT_EQ(g.count("sound", "object", "Sounds/Sigh"), 3);
    EXPECT_EQ(g.count("sound", "object", "Sounds/WoodHit"), 3);
    EXPECT_EQ(g.count("sound", "object", "Sounds/Applause"), 0);
}

// Every sound of the play scene started in the same instant, at its scene volume: the sum of the
// clips alone would pass full scale, the mix stays under the limiter's ceiling.
TEST(RideSounds, EverythingAtOnceIsMixedWithoutClipping) {
    GameWorld g({.scenes = CR_CONTENT_DIR "/scenes"});
    g.frames(1);
    auto& audio = *g.world.system<cr::AudioSystem>();
    std::vector<std::pair<std::shared_ptr<const cr::SoundClip>, float>> playing;
    for (cr::Entity* e : g.world.entities()) {
        auto* source = e->component<cr::SoundSource>();
        if (source == nullptr || source->clip.empty()) continue;
        playing.emplace_back(audio.clip(source->clip.name), source->volume);
    }
    // The background's clip is chosen by the level; add both environments' loops.
    playing.emplace_back(audio.clip("field_loop"), 0.45f);
    playing.emplace_back(audio.clip("mountain_loop"), 0.45f);
    ASSERT_GE(playing.size(), 12u);

    cr::Mixer& mixer = audio.mixer();
    mixer.stopAll();
    std::size_t longest = 0;
    for (const auto& [clip, volume] : playing) {
        ASSERT_TRUE(clip);
        ASSERT_NE(mixer.play(clip, volume), cr::kNoVoice) << clip->name;
        longest = std::max(longest, clip->frames());
    }
    float naivePeak = 0.0f;
    for (std::size_t f = 0; f < longest; f += 7) {
        float sum = 0.0f;
        for (const auto& [clip, volume] : playing) {
            if (f < clip->frames()) sum += clip->samples[f] * volume;
        }
        naivePeak = std::max(naivePeak, std::fabs(sum));
    }
    EXPECT_GT(naivePeak, 1.0f) << "the plain sum would clip: the case this test is about";

    std::vector<float> block(2 * 1024);
    float peak = 0.0f;
    for (std::size_t done = 0; done < longest; done += 1024) {
        mixer.mix(block.data(), 1024);
        for (float v : block) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
    }
    EXPECT_LE(peak, cr::softClip(cr::BusLimiter::kCeiling) + 1e-5f);
    EXPECT_GT(peak, 0.5f) << "turned down to nothing";
}

}  // namespace
}  // namespace game::test
