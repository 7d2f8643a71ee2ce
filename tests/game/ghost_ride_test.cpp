// The ghost in the play scene of the shipped level 1: it rides the path a ride recorded, in step
// with the ride's clock; it never touches a trigger zone, so it adds no hurdle or fault and a
// ride beside it plays exactly as one without it; a ghost of a changed course is dropped; the
// Setting.Ghost preference hides it.
#include <gtest/gtest.h>

#include "game_world.h"
#include "level/course_stamp.h"
#include "level/ghost_recorder.h"
#include "level/ghost_rider.h"
#include "platform/physics/trigger_zone.h"
#include "state/ghost_path.h"
#include "state/ghost_store.h"
#include "state/settings.h"

namespace game::test {
namespace {

GameOptions shippedLevel1() {
    GameOptions options;
    options.scenes = std::string(CR_CONTENT_DIR) + "/scenes";
    return options;
}

double rideSeconds(GameWorld& g) {
    return 85.0 - static_cast<double>(g.clock().TargetTime);  // level 1's allowance
}

cr::Entity& ghost(GameWorld& g) {
    return g.world.findFirst<GhostRider>()->entity();
}

bool ghostShown(GameWorld& g) {
    GhostRider* rider = g.world.findFirst<GhostRider>();
    return rider->Body && rider->Body->enabled();
}

// Stores `ride` as the ghost of level 1 and horse 1, stamped with the loaded course (before the
// scene's first frame, when the ghost is read).
void storeGhost(GameWorld& g, GhostRecording ride, bool sameCourse = true) {
    ride.level = 1;
    ride.horse = 1;
    ride.courseStamp = courseStamp(g.manager(), 1) + (sameCourse ? 0 : 1);
    std::string error;
    ASSERT_TRUE(saveGhost(g.folder, ride, error)) << error;
}

struct Zone {
    std::string path;
    std::string tag;
    glm::vec3 centre;
};

std::vector<Zone> zonesOf(cr::Entity& e, std::vector<Zone> out = {}) {
    if (auto* zone = e.component<cr::TriggerZone>())
        out.push_back({e.path(), e.tag(), zone->placement().box.centre});
    for (std::size_t i = 0; i < e.childCount(); ++i)
        out = zonesOf(*e.child(i), std::move(out));
    return out;
}

// A ghost that stands a quarter second in every trigger zone of the course, the finish included,
// two zones a second: the worst a ghost could do if it could touch zones.
GhostRecording throughEveryZone(const std::vector<Zone>& zones) {
    GhostRecording ride;
    ride.sampleRate = 4;
    ride.timeLeft = 80.0f;
    ride.clips = {"Run"};
    for (const Zone& z : zones) {
        for (int held = 0; held < 2; ++held)
            ride.samples.push_back({z.centre - glm::vec3(0, 1.1f, 0), 0.0f, 0});
    }
    return ride;
}

TEST(GhostRide, TheGhostRidesTheRecordedPathInStepWithTheClock) {
    // A ride with a turn and a jump, its position at every frame by the ride's clock.
    std::vector<std::pair<double, glm::vec3>> ridden;
    GhostRecording recorded;
    {
        GameWorld g(shippedLevel1(), "ghost_record");
        g.frames(1);
        g.closeBriefing();
        for (int frame = 0; frame < 240; ++frame) {
            g.stick(frame < 90 ? 0.0f : 0.6f, 1.0f);
            if (frame == 40) {
                EXPECT_TRUE(g.press("JumpButton"));
            }
            g.frames(1);
            ridden.emplace_back(rideSeconds(g), g.rider().position());
        }
        recorded = g.world.findFirst<GhostRecorder>()->recording();
    }
    ASSERT_GE(recorded.samples.size(), 40u);
    GameWorld g(shippedLevel1(), "ghost_replay");
    storeGhost(g, recorded);
    g.frames(1);
    EXPECT_TRUE(g.world.findFirst<GhostRider>()->hasGhost());
    g.closeBriefing();
    float worstAtSamples = 0.0f, worst = 0.0f;
    int samplesSeen = 0;
    for (std::size_t k = 0; k < ridden.size(); ++k) {
        g.frames(1);
        const double t = rideSeconds(g);
        ASSERT_NEAR(ridden[k].first, t, 1e-9);  // the same frames of the same clock
        const float off = glm::length(ghost(g).position() - ridden[k].second);
        worst = std::max(worst, off);
        if (std::abs(t * 10.0 - std::round(t * 10.0)) < 1e-2) {
            worstAtSamples = std::max(worstAtSamples, off);
            ++samplesSeen;
        }
    }
    EXPECT_TRUE(ghostShown(g));
    // On the frames that fall on a sample's time (every sixth at 60 a second) the ghost is where
    // the horse was, to the file's rounding (half of 2.5 cm an axis).
    EXPECT_GE(samplesSeen, 30);
    EXPECT_LT(worstAtSamples, kPositionStep * 0.5f * std::sqrt(3.0f) + 0.005f);
    // Between them it takes the straight line, which the horse's own steps (it moves on the
    // physics ticks, 0.02 s apart, not on the frames) stray from by at most a tick's travel:
    // under 0.45 m at the jump's rise, well under 20 m/s.
    EXPECT_LT(worst, 0.45f);
    EXPECT_GT(glm::length(ghost(g).position() - g.rider().position()), 10.0f);  // it rode off
}

TEST(GhostRide, TheGhostTouchesNoZoneAndCountsNothing) {
    GameWorld g(shippedLevel1(), "ghost_zones");
    const std::vector<Zone> zones = zonesOf(*g.find("Courses/Course1"));
    ASSERT_GT(zones.size(), 20u);
    storeGhost(g, throughEveryZone(zones));
    g.frames(1);
    g.closeBriefing();
    std::vector<bool> visited(zones.size(), false);
    while (rideSeconds(g) < static_cast<double>(zones.size()) * 0.5 + 1.0) {
        g.frames(1);
        for (std::size_t i = 0; i < zones.size(); ++i)
            visited[i] = visited[i] || glm::length(ghost(g).position() + glm::vec3(0, 1.1f, 0) -
                                                   zones[i].centre) < 0.1f;
    }
    for (std::size_t i = 0; i < zones.size(); ++i)
        EXPECT_TRUE(visited[i]) << "the ghost never stood in " << zones[i].path;
    EXPECT_EQ(g.manager().HurdleCounter, 0);
    EXPECT_EQ(g.manager().FaultCounter, 0);
    EXPECT_EQ(g.count("contact"), 0);
    EXPECT_FALSE(g.clock().levelEnded());
    EXPECT_FALSE(g.find("Canvas/SuccessPanel")->activeSelf());
    EXPECT_FALSE(g.find("Canvas/FailPanel")->activeSelf());
    for (const Zone& z : zonesOf(*g.find("Courses/Course1")))
        EXPECT_NE(z.tag, "Untagged") << z.path << " was counted";
}

// The same inputs on the same frames, once alone and once beside the ghost that stands in every
// zone: the horse's path, the counters and the trace's contacts are the same to the last bit.
TEST(GhostRide, ARideBesideTheGhostPlaysExactlyAsOneWithout) {
    struct Ride {
        std::vector<glm::vec3> path;
        int hurdles = 0, faults = 0, contacts = 0;
    };
    auto ride = [](bool withGhost) {
        GameWorld g(shippedLevel1(), withGhost ? "ghost_beside" : "ghost_alone");
        if (withGhost) storeGhost(g, throughEveryZone(zonesOf(*g.find("Courses/Course1"))));
        g.frames(1);
        g.closeBriefing();
        g.stick(0.0f, 1.0f);
        Ride out;
        int next = 1;  // the first line's fences, each jumped on its take-off strip
        for (int frame = 0; frame < 400; ++frame) {
            const cr::Entity* fence = g.find("Courses/Course1/Jump" + std::to_string(next));
            if (next <= 5 && fence && g.rider().position().z > fence->position().z - 3.9f) {
                EXPECT_TRUE(g.press("JumpButton"));
                ++next;
            }
            g.frames(1);
            out.path.push_back(g.rider().position());
        }
        EXPECT_EQ(g.world.findFirst<GhostRider>()->hasGhost(), withGhost);
        out.hurdles = g.manager().HurdleCounter;
        out.faults = g.manager().FaultCounter;
        out.contacts = g.count("contact");
        return out;
    };
    const Ride alone = ride(false);
    const Ride beside = ride(true);
    EXPECT_GE(alone.hurdles, 3);  // a real ride over fences, not a horse standing still
    EXPECT_EQ(beside.hurdles, alone.hurdles);
    EXPECT_EQ(beside.faults, alone.faults);
    EXPECT_EQ(beside.contacts, alone.contacts);
    ASSERT_EQ(beside.path.size(), alone.path.size());
    for (std::size_t i = 0; i < alone.path.size(); ++i)
        ASSERT_EQ(beside.path[i], alone.path[i]) << "frame " << i;
}

TEST(GhostRide, AGhostOfAChangedCourseIsDroppedNotReplayed) {
    GameWorld g(shippedLevel1(), "ghost_stale");
    storeGhost(g, throughEveryZone(zonesOf(*g.find("Courses/Course1"))), false);
    g.frames(1);
    g.closeBriefing();
    g.seconds(2.0);
    EXPECT_FALSE(g.world.findFirst<GhostRider>()->hasGhost());
    EXPECT_FALSE(ghostShown(g));
    EXPECT_FALSE(std::filesystem::exists(ghostPath(g.folder, 1, 1)));
    EXPECT_EQ(g.count("log"), 1);
}

// Missing, the setting means on (the other tests never set it). It is read every frame, so a
// change shows at once, and a ghost shown late in the ride is where its clock says.
TEST(GhostRide, TheSettingHidesTheGhost) {
    GameWorld g(shippedLevel1(), "ghost_setting");
    const GhostRecording ride = throughEveryZone(zonesOf(*g.find("Courses/Course1")));
    storeGhost(g, ride);
    g.world.prefs().set(setting::kGhost.key, 0);
    g.frames(1);
    g.closeBriefing();
    EXPECT_TRUE(g.world.findFirst<GhostRider>()->hasGhost());
    for (const int setting : {0, 1, 0, 1}) {
        SCOPED_TRACE(setting);
        g.world.prefs().set(setting::kGhost.key, setting);
        g.seconds(0.6);
        EXPECT_EQ(ghostShown(g), setting != 0);
    }
    const glm::vec3 expected = ghostPoseAt(ride, rideSeconds(g)).position;
    EXPECT_LT(glm::length(ghost(g).position() - expected), kPositionStep);
}

}  // namespace
}  // namespace game::test
