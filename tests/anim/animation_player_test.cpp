#include "platform/anim/animation_player.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cr {
namespace {

AnimationClip rampClip(const char* name, float length, WrapMode wrap) {
    AnimationClip clip;
    clip.name = name;
    clip.length = length;
    clip.wrap = wrap;
    // x runs from 0 to the length, so a pose shows the clip time it was sampled at.
    clip.tracks.push_back({"Body", {{0.0f, {0, 0, 0}}, {length, {length, 0, 0}}}, {}});
    return clip;
}

class AnimationPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.addClip(rampClip("Walk", 1.0f, WrapMode::Loop));
        player.addClip(rampClip("Jump", 1.2f, WrapMode::Hold));
    }
    AnimationPlayer player;
};

TEST_F(AnimationPlayerTest, PlayingTheCurrentClipKeepsItRunning) {
    EXPECT_TRUE(player.play("Walk"));
    player.advance(0.3f);
    EXPECT_FALSE(player.play("Walk"));  // no restart
    EXPECT_FLOAT_EQ(player.time(), 0.3f);
    EXPECT_TRUE(player.play("Jump"));  // another clip starts at once, from its start
    EXPECT_EQ(player.currentClip(), "Jump");
    EXPECT_FLOAT_EQ(player.time(), 0.0f);
    player.advance(0.5f);
    EXPECT_TRUE(player.play("Walk"));  // back to Walk: a fresh start, not where it was
    EXPECT_FLOAT_EQ(player.time(), 0.0f);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentClip(), "");
    EXPECT_TRUE(player.play("Walk"));  // after a stop the same clip starts again
}

TEST_F(AnimationPlayerTest, LoopsWrapAndHoldClipsStayOnTheirLastPose) {
    player.play("Walk");
    player.advance(0.75f);
    player.advance(0.5f);
    EXPECT_NEAR(player.time(), 0.25f, 1e-6f);
    EXPECT_FALSE(player.reachedEnd());
    for (int i = 0; i < 100000; ++i)
        player.advance(0.01f);  // a long run stays precise
    EXPECT_NEAR(player.time(), 0.25f, 2e-3f);

    player.play("Jump");
    player.advance(1.0f);
    EXPECT_FALSE(player.reachedEnd());
    player.advance(1.0f);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.reachedEnd());
    EXPECT_FLOAT_EQ(player.time(), 1.2f);
    std::vector<TrackPose> poses;
    player.sample(poses);
    ASSERT_EQ(poses.size(), 1u);
    EXPECT_FLOAT_EQ(poses[0].position.x, 1.2f);
    // Holding counts as playing, so asking for the Jump again keeps holding it.
    EXPECT_FALSE(player.play("Jump"));
    EXPECT_TRUE(player.reachedEnd());
}

TEST_F(AnimationPlayerTest, UnknownClipsPlayNothingAndLeaveTheCurrentOneAlone) {
    EXPECT_FALSE(player.play("Gallop"));
    EXPECT_FALSE(player.isPlaying());
    std::vector<TrackPose> poses(3);
    player.sample(poses);
    EXPECT_TRUE(poses.empty());
    EXPECT_EQ(player.current(), nullptr);

    player.play("Walk");
    player.advance(0.4f);
    EXPECT_FALSE(player.play("Gallop"));
    EXPECT_FALSE(player.play(""));
    EXPECT_EQ(player.currentClip(), "Walk");
    EXPECT_FLOAT_EQ(player.time(), 0.4f);
}

TEST_F(AnimationPlayerTest, ClipLengthIsZeroForUnknownNames) {
    EXPECT_FLOAT_EQ(player.clipLength("Walk"), 1.0f);
    EXPECT_FLOAT_EQ(player.clipLength("Jump"), 1.2f);
    EXPECT_FLOAT_EQ(player.clipLength("Gallop"), 0.0f);
    EXPECT_EQ(player.clipCount(), 2u);
    EXPECT_TRUE(player.hasClip("Jump"));
    EXPECT_FALSE(player.hasClip("jump"));  // names are case-sensitive
}

TEST_F(AnimationPlayerTest, BadTimeStepsAreIgnored) {
    player.play("Walk");
    player.advance(0.2f);
    for (float dt : {-0.1f, 0.0f, std::nanf(""), INFINITY})
        player.advance(dt);
    EXPECT_FLOAT_EQ(player.time(), 0.2f);
    player.stop();
    player.advance(0.5f);  // nothing playing: nothing to move
    EXPECT_FLOAT_EQ(player.time(), 0.0f);
}

TEST_F(AnimationPlayerTest, ReplacingTheCurrentClipKeepsPlayingTheNewOne) {
    player.play("Walk");
    player.advance(0.9f);
    player.addClip(rampClip("Walk", 0.5f, WrapMode::Loop));
    EXPECT_EQ(player.currentClip(), "Walk");
    EXPECT_FLOAT_EQ(player.clipLength("Walk"), 0.5f);
    EXPECT_NEAR(player.time(), 0.4f, 1e-6f);  // wrapped into the new length
    EXPECT_EQ(player.clipCount(), 2u);
}

// The fade's edges: none without a fade length; the clip that is fading in keeps running when
// asked again; a track only the new clip has shows it alone; a stop ends the fade.
TEST_F(AnimationPlayerTest, CrossFadeEdges) {
    AnimationClip turn = rampClip("Turn", 1.0f, WrapMode::Loop);
    turn.tracks.push_back({"Head", {{0.0f, {0, 5, 0}}}, {}});
    player.addClip(turn);
    std::vector<TrackPose> pose;

    player.play("Walk");
    player.advance(0.5f);
    player.play("Jump");  // no fade length: Jump alone at once
    EXPECT_FALSE(player.fading());
    player.sample(pose);
    EXPECT_FLOAT_EQ(pose[0].position.x, 0.0f);

    player.setFadeSeconds(0.2f);
    player.advance(0.5f);
    ASSERT_TRUE(player.play("Turn"));
    EXPECT_TRUE(player.fading());
    player.sample(pose);
    EXPECT_FLOAT_EQ(pose[0].position.x, 0.5f) << "the fade starts from Jump's pose";
    EXPECT_FLOAT_EQ(pose[1].position.y, 5.0f) << "Jump has no Head: Turn's own";
    player.advance(0.1f);
    EXPECT_FALSE(player.play("Turn")) << "asked again mid-fade it keeps running";
    EXPECT_TRUE(player.fading());
    player.sample(pose);
    EXPECT_NEAR(pose[0].position.x, 0.5f * (0.6f + 0.1f), 1e-5f) << "half way, eased";
    player.advance(0.1f);
    EXPECT_FALSE(player.fading());
    EXPECT_FLOAT_EQ(player.time(), 0.2f);

    player.play("Walk");
    EXPECT_TRUE(player.fading());
    player.stop();
    EXPECT_FALSE(player.fading());
    player.setFadeSeconds(-1.0f);
    EXPECT_EQ(player.fadeSeconds(), 0.0f);
}

}  // namespace
}  // namespace cr
