#include "platform/anim/animation_clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cr {
namespace {

glm::quat turnY(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// The heading of a rotation about y, in degrees, read from where it sends forward.
float headingOf(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Positions move from 0.5 s to 3.5 s, rotations from 1 s to 3 s, inside a 4 s clip: so there is
// time before the first key and after the last one for both.
AnimationClip stepClip(WrapMode wrap) {
    AnimationClip clip;
    clip.name = "step";
    clip.length = 4.0f;
    clip.wrap = wrap;
    AnimationTrack track;
    track.target = "Body";
    track.positions = {{0.5f, {0, 0, 0}}, {1.5f, {2, 0, 0}}, {3.5f, {2, 4, 0}}};
    track.rotations = {{1.0f, turnY(0.0f)}, {3.0f, turnY(90.0f)}};
    clip.tracks.push_back(track);
    AnimationTrack head;
    head.target = "Body/Neck/Head";
    head.rotations = {{0.0f, turnY(10.0f)}};
    clip.tracks.push_back(head);
    return clip;
}

struct SampleCase {
    float time;
    glm::vec3 position;
    float heading;
};

class ClipSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSampleTest, InterpolatesBetweenKeysAndHoldsOutsideThem) {
    const SampleCase c = GetParam();
    const std::vector<TrackPose> poses = stepClip(WrapMode::Hold).sample(c.time);
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_TRUE(poses[0].hasPosition);
    EXPECT_NEAR(poses[0].position.x, c.position.x, 1e-5f) << "t=" << c.time;
    EXPECT_NEAR(poses[0].position.y, c.position.y, 1e-5f) << "t=" << c.time;
    EXPECT_NEAR(poses[0].position.z, c.position.z, 1e-5f) << "t=" << c.time;
    // Slerp turns evenly; a plain normalised blend would be 0.9 degrees off at a quarter.
    EXPECT_NEAR(headingOf(poses[0].rotation), c.heading, 0.05f) << "t=" << c.time;
    EXPECT_NEAR(glm::length(poses[0].rotation), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClipSampleTest,
    ::testing::Values(SampleCase{0.0f, {0, 0, 0}, 0.0f},     // before the first keys
                      SampleCase{0.5f, {0, 0, 0}, 0.0f},     // on the first position key
                      SampleCase{1.0f, {1, 0, 0}, 0.0f},     // halfway; on the first turn key
                      SampleCase{1.5f, {2, 0, 0}, 22.5f},    // a quarter of the turn
                      SampleCase{2.0f, {2, 1, 0}, 45.0f},    // halfway through the turn
                      SampleCase{2.5f, {2, 2, 0}, 67.5f},    // three quarters
                      SampleCase{3.0f, {2, 3, 0}, 90.0f},    // on the last turn key
                      SampleCase{3.5f, {2, 4, 0}, 90.0f},    // on the last position key
                      SampleCase{4.0f, {2, 4, 0}, 90.0f}));  // after the last keys

TEST(AnimationClip, TracksWithoutPositionKeysLeavePositionAlone) {
    const std::vector<TrackPose> poses = stepClip(WrapMode::Loop).sample(2.0f);
    EXPECT_FALSE(poses[1].hasPosition);
    EXPECT_TRUE(poses[1].hasRotation);
    EXPECT_NEAR(headingOf(poses[1].rotation), 10.0f, 1e-3f);  // a single key holds throughout
}

struct WrapCase {
    float time;
    float loopTime;
    float holdTime;
};

TEST(AnimationClip, LoopWrapsTimeByTheLengthWhileHoldClamps) {
    const AnimationClip loop = stepClip(WrapMode::Loop);
    const AnimationClip hold = stepClip(WrapMode::Hold);
    const WrapCase cases[] = {
        {1.0f, 1.0f, 1.0f},  {4.0f, 0.0f, 4.0f},  {5.0f, 1.0f, 4.0f},
        {10.5f, 2.5f, 4.0f}, {-1.0f, 3.0f, 0.0f}, {1e9f, std::fmod(1e9f, 4.0f), 4.0f},
    };
    for (const WrapCase& c : cases) {
        EXPECT_FLOAT_EQ(loop.clipTime(c.time), c.loopTime) << c.time;
        EXPECT_FLOAT_EQ(hold.clipTime(c.time), c.holdTime) << c.time;
        // And sampling goes through the same mapping.
        EXPECT_EQ(loop.sample(c.time)[0].position, loop.sample(c.loopTime)[0].position) << c.time;
        EXPECT_EQ(hold.sample(c.time)[0].position, hold.sample(c.holdTime)[0].position) << c.time;
    }
    EXPECT_EQ(loop.clipTime(std::nanf("")), 0.0f);
    AnimationClip empty;  // zero length: always at its start
    EXPECT_EQ(empty.clipTime(3.0f), 0.0f);
    EXPECT_TRUE(empty.sample(3.0f).empty());
}

TEST(AnimationClip, RotationsTurnTheShortWayRound) {
    const RotationKey keys[] = {{0.0f, turnY(170.0f)}, {1.0f, turnY(-170.0f)}};
    const glm::vec3 f = sampleRotations(keys, 0.5f) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.z, -1.0f, 1e-4f);  // through 180, not back through 0
}

TEST(AnimationClip, EmptyKeyListsGiveTheIdentity) {
    EXPECT_EQ(samplePositions({}, 1.0f), glm::vec3(0.0f));
    EXPECT_EQ(sampleRotations({}, 1.0f), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(stepClip(WrapMode::Loop).findTrack("Body/Neck/Head"), 1);
    EXPECT_EQ(stepClip(WrapMode::Loop).findTrack("Body/Neck"), -1);
}

struct EulerCase {
    glm::vec3 degrees;
    glm::vec3 from;
    glm::vec3 to;
};

// Each pair of turns gives a different result in the other order, so these pin z-x-y.
TEST(AnimationClip, EulerAnglesApplyZThenXThenY) {
    const EulerCase cases[] = {
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // x alone: up tips forward
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // y alone: forward turns right
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // z alone: right rolls up
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // x then y
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // z then y
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},  // z then x
    };
    for (const EulerCase& c : cases) {
        const glm::vec3 got = eulerDegreesToQuat(c.degrees) * c.from;
        EXPECT_NEAR(glm::distance(got, c.to), 0.0f, 1e-5f)
            << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z << " gave " << got.x << ","
            << got.y << "," << got.z;
    }
}

}  // namespace
}  // namespace cr
