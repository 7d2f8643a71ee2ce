// ClipPlayer components driven by the animation system through World frames: poses at key
// times on the named parts, the keep-running rule, clip lengths, `clip` trace events, unknown
// clips and parts, game time, and the animation asset checker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animation_system.h"
#include "platform/anim/bone_pose_target.h"
#include "platform/anim/clip_player.h"
#include "platform/core/asset_ref.h"
#include "platform/core/world.h"

namespace cr {
namespace {

// Lift: a 2 s loop raising Body to 2 m at 1 s and turning its Head 90 degrees; it also poses a
// Tail that the rig may not have. Hop: a 0.5 s hold clip moving Body 3 m forward.
constexpr const char* kClips = R"({"version": 1, "clips": [
  {"name": "Lift", "length": 2.0, "wrap": "loop", "tracks": [
    {"target": "Body", "position": [{"t": 0, "value": [0, 0, 0]}, {"t": 1, "value": [0, 2, 0]},
                                    {"t": 2, "value": [0, 0, 0]}]},
    {"target": "Body/Head", "rotation": [{"t": 0, "euler": [0, 0, 0]},
                                         {"t": 1, "euler": [0, 90, 0]},
                                         {"t": 2, "euler": [0, 0, 0]}]},
    {"target": "Body/Tail", "position": [{"t": 0, "value": [0, 0, -1]}]}]},
  {"name": "Hop", "length": 0.5, "wrap": "hold", "tracks": [
    {"target": "Body", "position": [{"t": 0, "value": [0, 0, 0]},
                                    {"t": 0.5, "value": [0, 0, 3]}]}]}]})";

constexpr double kStep = 0.25;

// Stands in for a skinned visual: named bones that remember the last pose given to them.
class BoneRecorder : public Component, public BonePoseTarget {
  public:
    std::vector<std::string> names{"Trunk", "Arm"};
    std::vector<TrackPose> poses = std::vector<TrackPose>(2);
    int boneIndex(std::string_view name) const override {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return int(i);
        }
        return -1;
    }
    void setBonePose(int bone, const TrackPose& pose) override { poses[std::size_t(bone)] = pose; }
};

class ClipPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        content_ = std::filesystem::temp_directory_path() /
                   ("cr_clip_player_" + std::to_string(::getpid()));
        std::filesystem::remove_all(content_);
        std::filesystem::create_directories(content_ / "anims");
        std::ofstream(content_ / "anims/rig.json") << kClips;
        std::ofstream(content_ / "anims/broken.json") << R"({"clips": [{"name": "X"}]})";
        registerAnimationAssets(content_);
        world.setLogToStderr(false);
        world.trace().openInMemory();
        installAnimation(world);
    }
    void TearDown() override { std::filesystem::remove_all(content_); }
    void writeText(const std::string& file, const std::string& text) {
        std::ofstream(content_ / file) << text;
    }

    // A rig: Horse with Body, and Head under Body; its ClipPlayer plays the rig clips.
    ClipPlayer& rig(const std::string& autoPlay = "Lift") {
        Entity& horse = world.create("Horse");
        body = &world.create("Body", &horse);
        head = &world.create("Head", body);
        ClipPlayer& player = horse.add<ClipPlayer>();
        player.clips.name = "rig";
        player.autoPlay = autoPlay;
        return player;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(kStep);
    }
    std::vector<std::string> clipEvents() {
        std::vector<std::string> out;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == "clip")
                out.push_back(line.value("object", "") + ":" + line.value("clip", ""));
        }
        return out;
    }
    int logLines(const std::string& containing) {
        int n = 0;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == "log" &&
                line.value("value", "").find(containing) != std::string::npos)
                ++n;
        }
        return n;
    }
    float headYaw() const { return glm::degrees(glm::eulerAngles(head->localRotation()).y); }

    std::filesystem::path content_;
    World world;
    Entity* body = nullptr;
    Entity* head = nullptr;
};

TEST_F(ClipPlayerTest, SamplingAtKeyTimesMovesTheParts) {
    ClipPlayer& player = rig();
    // The clip starts when the player begins, in the first frame, showing its first pose; each
    // later frame moves it on by that frame's game time.
    struct Sample {
        int frame;
        float clipTime;
        float bodyY;
    };
    int done = 0;
    for (const Sample& s : {Sample{1, 0.0f, 0.0f}, Sample{3, 0.5f, 1.0f}, Sample{5, 1.0f, 2.0f},
                            Sample{7, 1.5f, 1.0f}, Sample{9, 0.0f, 0.0f}, Sample{11, 0.5f, 1.0f}}) {
        frames(s.frame - done);
        done = s.frame;
        EXPECT_EQ(player.currentClip(), "Lift");
        EXPECT_NEAR(player.clipTime(), s.clipTime, 1e-5f) << "frame " << s.frame;
        EXPECT_NEAR(body->localPosition().y, s.bodyY, 1e-5f) << "frame " << s.frame;
        if (s.frame == 5) {
            EXPECT_NEAR(headYaw(), 90.0f, 0.01f) << "rotation keys pose the head";
        }
    }
}

TEST_F(ClipPlayerTest, ThePlayingClipKeepsRunningAndAnotherStartsFromItsStart) {
    ClipPlayer& player = rig();
    frames(3);  // Lift at 0.5 s
    player.play("Lift");
    frames(1);
    EXPECT_NEAR(player.clipTime(), 0.75f, 1e-5f) << "not restarted";

    player.play("Hop");
    EXPECT_EQ(player.currentClip(), "Hop");
    frames(1);
    EXPECT_NEAR(player.clipTime(), 0.0f, 1e-5f) << "a new clip shows its first pose first";
    frames(3);
    EXPECT_NEAR(body->localPosition().z, 3.0f, 1e-5f) << "a hold clip holds its last pose";
    player.play("Hop");
    frames(1);
    EXPECT_NEAR(body->localPosition().z, 3.0f, 1e-5f) << "a finished hold clip is still playing";

    player.play("Lift");
    frames(1);
    EXPECT_NEAR(player.clipTime(), 0.0f, 1e-5f) << "back to Lift: from its start";
    EXPECT_EQ(clipEvents(), (std::vector<std::string>{"Horse:Lift", "Horse:Hop", "Horse:Lift"}))
        << "a clip event only when a clip that was not playing starts";
}

TEST_F(ClipPlayerTest, ClipLengthsAndUnknownClips) {
    ClipPlayer& player = rig();
    EXPECT_FLOAT_EQ(player.clipLength("Lift"), 2.0f) << "known before the first frame";
    EXPECT_FLOAT_EQ(player.clipLength("Hop"), 0.5f);
    EXPECT_FLOAT_EQ(player.clipLength("Gallop"), 0.0f);
    EXPECT_FLOAT_EQ(player.clipLength("lift"), 0.0f) << "names are case-sensitive";
    frames(2);

    for (int i = 0; i < 3; ++i)
        player.play("Gallop");
    frames(1);
    EXPECT_EQ(player.currentClip(), "Lift") << "an unknown clip leaves the current one playing";
    EXPECT_NEAR(player.clipTime(), 0.5f, 1e-5f);
    EXPECT_EQ(clipEvents().size(), 1u);
    EXPECT_EQ(logLines("cannot play \"Gallop\""), 1) << "reported once";

    struct Case {
        const char* clips;
        const char* why;
    };
    for (const Case& c :
         {Case{"", "it has no clip set"}, Case{"broken", "\"broken\" could not be loaded: "},
          Case{"missing", "\"missing\" could not be loaded: "}}) {
        Entity& e = world.create(std::string("Other_") + c.clips);
        ClipPlayer& other = e.add<ClipPlayer>();
        other.clips.name = c.clips;
        EXPECT_FLOAT_EQ(other.clipLength("Lift"), 0.0f) << c.clips;
        other.play("Lift");
        EXPECT_EQ(other.currentClip(), "") << c.clips;
        EXPECT_EQ(logLines(c.why), 1) << c.clips;
    }
    frames(1);
}

TEST_F(ClipPlayerTest, AMissingPartIsSkippedUntilItIsThere) {
    rig();
    frames(2);
    EXPECT_NEAR(body->localPosition().y, 0.5f, 1e-5f) << "the other parts move";
    Entity& tail = world.create("Tail", body);
    frames(1);
    EXPECT_EQ(tail.localPosition(), glm::vec3(0, 0, -1));
    world.destroy(*head);
    frames(2);  // posing a destroyed part neither crashes nor stops the rest
    EXPECT_NEAR(body->localPosition().y, 2.0f, 1e-5f);
}

TEST_F(ClipPlayerTest, ClipsRunOnGameTimeAndOnlyWhileLive) {
    ClipPlayer& player = rig();
    frames(2);
    world.clock().setTimeScale(0.0);
    frames(3);
    EXPECT_NEAR(player.clipTime(), 0.25f, 1e-5f) << "paused game time holds the pose";
    world.clock().setTimeScale(2.0);
    frames(1);
    EXPECT_NEAR(player.clipTime(), 0.75f, 1e-5f) << "scaled game time";
    world.clock().setTimeScale(1.0);

    player.setEnabled(false);
    frames(2);
    EXPECT_NEAR(player.clipTime(), 0.75f, 1e-5f) << "a disabled player stands still";
    player.setEnabled(true);
    player.entity().setActive(false);
    frames(2);
    EXPECT_NEAR(player.clipTime(), 0.75f, 1e-5f) << "so does one on an inactive object";
    player.entity().setActive(true);
    frames(1);
    EXPECT_NEAR(player.clipTime(), 1.0f, 1e-5f);
}

// Reads Body's height in the late phase, after playing a clip in onFrame.
class LateProbe : public Component {
  public:
    ClipPlayer* player = nullptr;
    Entity* part = nullptr;
    float lateZ = -1.0f;

  protected:
    void onFrame() override { player->play("Hop"); }
    void onLateFrame() override { lateZ = part->localPosition().z; }
};

TEST_F(ClipPlayerTest, PosesAreWrittenBeforeTheLatePhase) {
    ClipPlayer& player = rig("");
    frames(1);
    body->setLocalPosition({0, 0, 9});
    LateProbe& probe = world.create("Probe").add<LateProbe>();
    probe.player = &player;
    probe.part = body;
    frames(2);  // the probe begins in the first of these frames and plays Hop
    EXPECT_NEAR(probe.lateZ, 1.5f, 1e-5f) << "the late phase sees this frame's pose (0.25 s)";
}

TEST(ClipPlayerInstall, PlayersLiveBeforeTheSystemAreDriven) {
    World world;
    world.setLogToStderr(false);
    Entity& horse = world.create("Horse");
    Entity& body = world.create("Body", &horse);
    BoneRecorder& bones = body.add<BoneRecorder>();
    registerAnimationAssets(CR_CONTENT_DIR);
    ClipPlayer& player = horse.add<ClipPlayer>();
    player.clips.name = "horse";
    player.autoPlay = "Walk";
    installAnimation(world);
    installAnimation(world);  // once per world
    world.runFrame(0.25);
    world.runFrame(0.25);
    EXPECT_EQ(world.system<AnimationSystem>()->playerCount(), 1u);
    EXPECT_NEAR(player.clipTime(), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(player.clipLength("Jump"), 0.6f) << "the shipped horse clips";
    EXPECT_TRUE(bones.poses[0].hasPosition) << "the horse's trunk bone is posed";
    EXPECT_EQ(body.localPosition(), glm::vec3(0)) << "the object holding the bones stays put";
}

TEST_F(ClipPlayerTest, TheCheckerKnowsWhichClipSetsExist) {
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"rig", true}, Case{"rig.json", true}, Case{"broken", false},
                          Case{"missing", false}, Case{"../anims/rig", false}}) {
        std::string error;
        EXPECT_EQ(AssetCatalog::global().check(AnimationAsset::kKind, c.name, error), c.exists)
            << c.name << ": " << error;
    }
}

// Tracks that run past the children name bones: "Body/Arm" is bone Arm of the BoneRecorder on
// Body. A bone is only the last part of a path, and a name neither child nor bone is skipped.
TEST_F(ClipPlayerTest, TracksBelowTheChildrenPoseBonesAndUnknownOnesAreSkipped) {
    writeText("anims/bones.json", R"({"clips": [{"name": "Reach", "length": 1.0, "tracks": [
      {"target": "Body/Arm", "rotation": [{"t": 0, "euler": [0, 0, 0]}, {"t": 1, "euler": [90, 0, 0]}]},
      {"target": "Body/Trunk", "position": [{"t": 0, "value": [0, 1, 0]}, {"t": 1, "value": [0, 3, 0]}]},
      {"target": "Body/Arm/Trunk", "position": [{"t": 0, "value": [9, 9, 9]}]},
      {"target": "Body/Wing", "position": [{"t": 0, "value": [9, 9, 9]}]}]}]})");
    ClipPlayer& player = rig("Reach");
    player.clips.name = "bones";
    BoneRecorder& bones = body->add<BoneRecorder>();
    frames(3);  // 0.5 s in
    EXPECT_NEAR(bones.poses[1].rotation.x, std::sin(glm::radians(45.0f) / 2), 1e-4f);
    EXPECT_FALSE(bones.poses[1].hasPosition) << "a rotation track leaves the bone's position";
    EXPECT_NEAR(bones.poses[0].position.y, 2.0f, 1e-4f);
    EXPECT_EQ(body->localPosition(), glm::vec3(0)) << "no child was posed in the bones' place";
}

// A clip that replaces another blends in from it over kFadeSeconds; the clip's own time (which
// the game's jump phases read) starts at the switch as before.
TEST_F(ClipPlayerTest, ASwitchCrossFadesThePoseButNotTheClipTime) {
    ClipPlayer& player = rig("Lift");
    frames(3);  // Lift at 0.5 s: Body at y 1
    player.play("Hop");
    world.runFrame(0.05);  // Hop shows its first pose this frame: all Lift's
    EXPECT_NEAR(body->localPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(body->localPosition().z, 0.0f, 1e-4f);
    world.runFrame(ClipPlayer::kFadeSeconds / 2);  // halfway: eased to half of each
    EXPECT_NEAR(player.clipTime(), ClipPlayer::kFadeSeconds / 2, 1e-5f);
    const float liftY = 2.0f * (0.5f + ClipPlayer::kFadeSeconds / 2);  // Lift ran on beneath
    const float hopZ = 3.0f * (ClipPlayer::kFadeSeconds / 2) / 0.5f;
    EXPECT_NEAR(body->localPosition().y, liftY * 0.5f, 1e-3f);
    EXPECT_NEAR(body->localPosition().z, hopZ * 0.5f, 1e-3f);
    world.runFrame(ClipPlayer::kFadeSeconds);  // the fade is over: Hop alone
    EXPECT_NEAR(body->localPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(body->localPosition().z, 3.0f * 1.5f * ClipPlayer::kFadeSeconds / 0.5f, 1e-3f);
}

}  // namespace
}  // namespace cr
