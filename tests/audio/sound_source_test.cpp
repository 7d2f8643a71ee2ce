// SoundSource and AudioSystem in a world, under SDL's dummy audio driver (as on CI) and with no
// output at all (headless runs).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio/audio_system.h"
#include "platform/audio/sound_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/audio/wav_file.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

namespace cr {
namespace {

// Each test gets a World of its own whose trace is kept in memory, so that events() can read back
// what the sources reported. The fixture installs no audio system: a test does that itself, with
// or without a device, or leaves it out on purpose.
class SoundWorld : public ::testing::Test {
  protected:
    SoundWorld() {
        world.setLogToStderr(false);
        world.trace().openInMemory();
    }

    // Makes an entity without a parent, so its traced object is just `name`. The component stays
    // with the world and the caller gets a reference to it. Nothing plays until play() is called
    // or a frame runs with playOnBegin set.
    SoundSource& source(const std::string& name, const std::string& clip) {
        auto& s = world.create(name).add<SoundSource>();
        s.clip.name = clip;
        return s;
    }
    // Copies the matching trace lines in the order they were written. The default passed to
    // value() lets a line without an "event" field count as no match instead of throwing.
    std::vector<nlohmann::json> events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == kind) out.push_back(line);
        }
        return out;
    }
    // Runs whole frames, so the time is rounded up: 0.12 s takes three frames, which is 0.15 s.
    // The running sum in t can be off by a rounding error and so add one more frame.
    void runSeconds(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.05)
            world.runFrame(0.05);
    }

    World world;
};

TEST_F(SoundWorld, PlaysThroughTheDummyDeviceAndTracesEachPlay) {
    AudioSystem& audio = installAudio(world, /*openDevice=*/true);
    ASSERT_TRUE(audio.device().isOpen()) << audio.device().error();
    // The test itself selects no driver, so the environment has to do it. Where SDL picks another
    // driver this check fails.
    EXPECT_EQ(audio.device().driver(), "dummy");

    Entity& hud = world.create("Arena");
    // Chime is made a child of Arena, which is why the trace below names it by the path
    // "Arena/Chime".
    auto& chime = world.create("Chime", &hud).add<SoundSource>();
    chime.clip.name = "chime";
    EXPECT_FALSE(chime.isPlaying());
    chime.play();
    EXPECT_TRUE(chime.isPlaying());
    chime.play();  // again: restarts on a fresh voice, the old one ends
    EXPECT_EQ(audio.mixer().voiceCount(), 1u);
    chime.stop();
    EXPECT_FALSE(chime.isPlaying());

    // Both plays are traced although the second one took over from the first; stop() adds no
    // "sound" event.
    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["object"], "Arena/Chime");
    EXPECT_EQ(sounds[0]["clip"], "chime");
}

TEST_F(SoundWorld, WithoutOutputOneShotsEndAfterTheirLengthAndLoopsKeepGoing) {
    AudioSystem& audio = installAudio(world, /*openDevice=*/false);
    EXPECT_FALSE(audio.device().isOpen());
    auto& knock = source("Knock", "wood_knock");  // about 0.3 s
    auto& wind = source("Wind", "field_loop");
    wind.loop = true;
    knock.play();
    wind.play();
    // Taken from the clip itself, so the waits below stay on either side of its end if the sound's
    // length is changed.
    const double length = audio.clip("wood_knock")->lengthSeconds();
    // Keeps the first wait positive; with a shorter clip no frame would run before the check.
    ASSERT_GT(length, 0.1);
    // The 0.1 s margin is wider than one frame of rounding. For a clip of 0.3 s about 0.2 s pass
    // here and the knock still sounds, then the next 0.2 s carry the time past its end.
    runSeconds(length - 0.1);
    EXPECT_TRUE(knock.isPlaying());
    runSeconds(0.2);
    EXPECT_FALSE(knock.isPlaying());
    runSeconds(10.0);  // longer than the loop
    EXPECT_TRUE(wind.isPlaying());

    // Volume follows the field while it plays; deactivating the object stops the sound.
    wind.volume = 0.25f;
    world.runFrame(0.05);
    // No frame runs between this call and the checks, so the voice must be gone without waiting
    // for the next update.
    wind.entity().setActive(false);
    EXPECT_FALSE(wind.isPlaying());
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST_F(SoundWorld, PlayOnBeginStartsWithTheSceneAndInactiveOrEmptySourcesPlayNothing) {
    installAudio(world, false);
    auto& ambience = source("Ambience", "mountain_loop");
    // Set before the first frame: that frame has to start the sound, as play() is not called for
    // this source.
    ambience.playOnBegin = true;
    ambience.loop = true;
    auto& idle = source("Idle", "chime");
    auto& silent = source("Silent", "");
    world.runFrame(0.02);
    EXPECT_TRUE(ambience.isPlaying());
    EXPECT_FALSE(idle.isPlaying());

    // Idle has a good clip, so only being disabled can keep it quiet, while Silent is enabled but
    // names no clip. Neither refused play may leave a trace event, as the count below shows.
    idle.setEnabled(false);
    idle.play();
    silent.play();
    EXPECT_FALSE(idle.isPlaying());
    EXPECT_FALSE(silent.isPlaying());
    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 1u) << "only the source that played";
    EXPECT_EQ(sounds[0]["object"], "Ambience");
}

TEST_F(SoundWorld, AClipThatCannotBeMadeIsLoggedOnceAndPlaysNothing) {
    installAudio(world, false);
    // The name is neither a synthesized one nor, with this folder, a file, so the clip cannot be
    // made either way.
    setContentFolder(std::filesystem::temp_directory_path() / "cr_no_such_content");
    auto& odd = source("Odd", "no_such_sound");
    odd.play();
    // Asks for the same clip again: the failure must be remembered, or the error count below would
    // be two.
    odd.play();
    EXPECT_FALSE(odd.isPlaying());
    int errors = 0;
    for (const auto& line : events("log")) {
        if (line["value"].get<std::string>().find("no_such_sound") != std::string::npos) ++errors;
    }
    EXPECT_EQ(errors, 1);
}

TEST_F(SoundWorld, WithoutAnAudioSystemSourcesStillTraceAndNeverCrash) {
    auto& chime = source("Chime", "chime");
    chime.play();
    // Without an audio system play() writes its trace event but no voice exists, so the source
    // does not count as playing. The stop() and the frame that follow have to cope with that.
    EXPECT_FALSE(chime.isPlaying());
    chime.stop();
    world.runFrame(0.02);
    EXPECT_EQ(events("sound").size(), 1u);
}

// Asset names: the synthesized ones, or WAV files in the content's sounds folder, which also
// replace a synthesized sound of the same name.
TEST_F(SoundWorld, SoundAssetsAreSynthesizedNamesOrWavFilesInTheContentFolder) {
    const auto content = std::filesystem::temp_directory_path() / "cr_sound_assets";
    // Clears what an earlier run may have left, so the folder holds just the two files written
    // below.
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content / "sounds");
    SoundClip beep;
    beep.sampleRate = 48000;
    beep.samples.assign(4800, 0.25f);  // 0.1 s
    ASSERT_EQ(writeWavFile(beep, (content / "sounds" / "beep.wav").string()), "");
    // A synthesized name on purpose. The synthesized chime lasts at least 0.8 s, so a length of
    // 0.1 s later proves that the file was taken.
    ASSERT_EQ(writeWavFile(beep, (content / "sounds" / "chime.wav").string()), "");
    registerSoundAssets(content);
    setContentFolder(content);

    struct Case {
        const char* name;
        bool exists;
    };
    // A name is the bare file name without folder or extension: "beep" is found, while
    // "sounds/beep" and "../beep" are refused.
    const Case cases[] = {{"wood_knock", true}, {"mountain_loop", true}, {"beep", true},
                          {"missing", false},   {"sounds/beep", false},  {"../beep", false},
                          {"", false}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AssetCatalog::global().check(SoundAsset::kKind, c.name, error), c.exists)
            << c.name << ": " << error;
    }

    AudioSystem& audio = installAudio(world, false);
    ASSERT_TRUE(audio.clip("beep"));
    EXPECT_NEAR(audio.clip("beep")->lengthSeconds(), 0.1, 1e-3);
    EXPECT_NEAR(audio.clip("chime")->lengthSeconds(), 0.1, 1e-3) << "the file replaces the synth";
    EXPECT_EQ(audio.clip("beep"), audio.clip("beep")) << "made once, then shared";

    // A scene names them the same way; a missing one refuses the scene.
    std::vector<SceneError> errors;
    EXPECT_TRUE(prepareSceneText(R"({"format": 1, "objects": [{"name": "S", "components": [
        {"type": "SoundSource", "fields": {"clip": "beep", "volume": 0.5, "loop": true}}]}]})",
                                 "scenes/sound.json", errors));
    EXPECT_TRUE(errors.empty()) << joinErrors(errors);
    EXPECT_FALSE(prepareSceneText(R"({"format": 1, "objects": [{"name": "S", "components": [
        {"type": "SoundSource", "fields": {"clip": "gone"}}]}]})",
                                  "scenes/sound.json", errors));
    std::filesystem::remove_all(content);
    // The catalog is shared by the whole process, so it is pointed away from the folder just
    // deleted before other tests use it.
    registerSoundAssets(std::filesystem::temp_directory_path() / "cr_no_such_content");
}

}  // namespace
}  // namespace cr
