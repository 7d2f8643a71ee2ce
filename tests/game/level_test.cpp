// Level play through the play-scene fixture: level set-up, judging by real trigger contacts, the
// two-stage endings, the clock, the briefing and the unlock rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/animal_selection.h"
#include "game_world.h"
#include "level/ui_text_type_writer.h"
#include "platform/audio/sound_source.h"
#include "platform/physics/capsule_body.h"
#include "rider/camera_rotation.h"
#include "rider/character_movement.h"
#include "rider/jump.h"
#include "rider/smooth_follow.h"
#include "state/static_variables.h"

namespace game {
namespace {

using test::GameOptions;
using test::GameWorld;

// A missing object counts as inactive, and an object that is itself on still reads as off under a
// switched-off parent. A false result therefore also covers a course or environment that has been
// removed from the scene.
bool active(GameWorld& g, const std::string& path) {
    cr::Entity* e = g.find(path);
    return e && e->activeInHierarchy();
}

// An event that is absent gives events.size(), one past the last index, so it ranks after each
// event that is present. In the order checks below, a missing left-hand event therefore fails the
// comparison.
std::size_t indexOf(const std::vector<std::string>& events, const std::string& what) {
    return static_cast<std::size_t>(std::find(events.begin(), events.end(), what) - events.begin());
}

// Each row gets a GameWorld of its own, so the counters and the sound count start afresh instead
// of adding up over the ten levels.
TEST(LevelSetUp, AppliesTheLevelTableRow) {
    struct Row {
        int level;
        int target;
        // Allowance in seconds; level 1's 85 is what the clock text shows as 01:25.
        float time;
        float jump;  // level 1 keeps the scene's 7
        bool mountain;
        // Index of the environment shown: 0 is Field, 1 is Mountains. It is 1 exactly in the rows
        // where `mountain` is set, levels 5 to 8.
        int environment;
    };
    const Row rows[] = {{1, 10, 85, 7.0f, false, 0},  {2, 15, 85, 8.0f, false, 0},
                        {3, 20, 145, 6.5f, false, 0}, {4, 25, 110, 9.0f, false, 0},
                        {5, 25, 100, 6.5f, true, 1},  {6, 30, 100, 4.5f, true, 1},
                        {7, 40, 110, 5.5f, true, 1},  {8, 55, 145, 6.0f, true, 1},
                        {9, 50, 130, 9.0f, false, 0}, {10, 75, 220, 6.5f, false, 0}};
    for (const Row& r : rows) {
        GameWorld g({.level = r.level});
        g.frames(1);
        SCOPED_TRACE("level " + std::to_string(r.level));
        EXPECT_EQ(g.manager().MissionCounter, r.target);
        EXPECT_FLOAT_EQ(g.clock().TargetTime, r.time);
        EXPECT_FLOAT_EQ(g.rider().component<Jump>()->JumpHeight, r.jump);
        const std::string sky = g.world.skyMaterial();
        if (r.mountain) {
            EXPECT_EQ(sky, "mountain");
        } else {
            // The sky is picked at random on these levels, so the test can only ask for one of the
            // three, not for a particular one.
            EXPECT_TRUE(sky == "day_clear" || sky == "day_cloudy" || sky == "day_evening") << sky;
        }
        EXPECT_EQ(g.manager().m_EnvironmentId, r.environment);
        EXPECT_EQ(active(g, "Field"), r.environment == 0);
        EXPECT_EQ(active(g, "Mountains"), r.environment == 1);
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(active(g, "Courses/Course" + std::to_string(n)), n == r.level);
        EXPECT_EQ(g.text("Canvas/HurdlesText"), "0/" + std::to_string(r.target));
        EXPECT_EQ(g.text("Canvas/FaultsText"), "0");
        // Exactly one start: a second would mean the background sound was set off twice in the
        // first frame.
        EXPECT_EQ(g.count("sound", "object", "Sounds/Background"), 1);
    }
}

// The play scene holds every course and both environments, but a ride builds only its own:
// after the first frame those are there in full, the others are gone, and a restart or another
// level builds afresh from the file.
TEST(LevelSetUp, BuildsOnlyTheRidesCourseAndEnvironment) {
    GameWorld g({.level = 2, .scenes = CR_CONTENT_DIR "/scenes"});
    // Gives -1 for a missing object and 0 for one that exists without children, which keeps "not
    // built" apart from "removed".
    const auto childrenOf = [&](const std::string& path) {
        cr::Entity* e = g.find(path);
        return e ? static_cast<int>(e->childCount()) : -1;
    };
    // No frame has run yet. The ride's own course is already filled, while Course5 and Field exist
    // as empty objects; the single frame below fills Field and removes what the ride does not use.
    EXPECT_EQ(childrenOf("Courses/Course2"), 17);  // switched on as the scene woke
    EXPECT_EQ(childrenOf("Courses/Course5"), 0);
    EXPECT_EQ(childrenOf("Field"), 0);  // switched on at the level's begin
    g.frames(1);
    constexpr int kFenceParts = 11;  // the objects of a fence part, before its dressing
    EXPECT_GE(childrenOf("Courses/Course2/Jump1"), kFenceParts);
    EXPECT_GT(childrenOf("Field"), 100);
    EXPECT_EQ(g.find("Mountains"), nullptr);
    // Stricter than asking whether a course is active: the other nine must be gone from the scene,
    // not merely switched off.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(g.find("Courses/Course" + std::to_string(n)) != nullptr, n == 2) << n;
    }

    struct Next {
        int level;
        const char* course;
        const char* environment;
        const char* gone;
    };
    // The first entry loads level 2 again, as a restart does. The second moves to level 5, which
    // swaps the environment too, so what was removed for level 2 has to come back from the file.
    for (const Next& next : {Next{2, "Courses/Course2", "Field", "Mountains"},
                             Next{5, "Courses/Course5", "Mountains", "Field"}}) {
        SCOPED_TRACE("then level " + std::to_string(next.level));
        // The level number is static state that outlives the scene. It has to be set before the
        // load is requested, because the new scene picks its course, environment and target by it.
        StaticVariables::levelId = next.level;
        g.world.requestLoad(g.world.activeSceneName());
        g.frames(2);
        // In both courses the child count is two more than the level's target: 15 + 2 = 17 for
        // level 2 and 25 + 2 = 27 for level 5.
        EXPECT_EQ(childrenOf(next.course), next.level == 2 ? 17 : 27);
        EXPECT_GE(childrenOf(std::string(next.course) + "/Jump1"), kFenceParts);
        EXPECT_GT(childrenOf(next.environment), 100);
        EXPECT_EQ(g.find(next.gone), nullptr);
        EXPECT_EQ(g.manager().MissionCounter, next.level == 2 ? 15 : 25);
    }
}

TEST(LevelSetUp, RidesTheChosenAnimalFromTheStartMarker) {
    GameWorld g({.level = 1, .animal = 2});
    g.frames(1);
    // Compares addresses: the rider must be the very Horse2 entity of the scene, not another one
    // with equal settings.
    EXPECT_EQ(&g.rider(), g.find("Horse2"));
    EXPECT_TRUE(active(g, "Horse2"));
    EXPECT_FALSE(active(g, "Horse1"));
    EXPECT_TRUE(g.rider().component<cr::CapsuleBody>()->enabled());
    // Level 1 leaves the jump strength alone, so each animal shows its own: 5 for this one,
    // against the 7 found for the default animal in the table test.
    EXPECT_FLOAT_EQ(g.rider().component<Jump>()->JumpHeight, 5.0f);  // the scene's value on level 1
}

// Fixed seeds keep the result the same from run to run. The constructor has already loaded the
// scene once, so each seed is set afterwards and takes effect through a second load; only that
// second sky is collected.
TEST(LevelSetUp, TheSkyPickVariesFromLoadToLoadOutsideTheMountainLevels) {
    std::set<std::string> skies;
    for (int seed = 0; seed < 12; ++seed) {
        GameWorld g({.level = 2});
        g.world.random().seed(static_cast<std::uint64_t>(seed));
        g.world.requestLoad("Play");
        g.frames(2);
        skies.insert(g.world.skyMaterial());
    }
    EXPECT_GT(skies.size(), 1u);
    EXPECT_FALSE(skies.contains("mountain"));
}

// Takes the numbers directly outside 1 to 10 on both sides, and two far away from them.
TEST(LevelSetUp, LevelNumbersOutOfRangeNeverReadPastTheArrays) {
    for (int level : {0, 11, -5, 1000}) {
        GameWorld g({.level = level});
        g.frames(3);
        SCOPED_TRACE(level);
        // No course, no row: the allowance stays 0, so the clock fails the level at once ...
        EXPECT_TRUE(g.clock().levelEnded());
        EXPECT_TRUE(active(g, "Canvas/FailPanel"));
        EXPECT_EQ(g.world.clock().timeScale(), 0.0);
        // ... but no text is written for a level that does not exist.
        EXPECT_EQ(g.text("Canvas/HurdlesText"), "");
        EXPECT_EQ(g.text("Canvas/FailPanel/FailHurdles"), "");
    }
}

// The allowance of 85 s reads 01:25. Once the briefing is closed, 1.5 s bring it to about 83.5 s,
// and the text drops the fraction: 01:23. That leaves almost half a second of slack for frames
// spent on closing the briefing.
TEST(Clock, StandsStillDuringTheBriefingAndRunsAfterIt) {
    GameWorld g;
    g.frames(1);
    EXPECT_EQ(g.text("Canvas/TimeText"), "01:25");
    EXPECT_FALSE(active(g, "Canvas/Buttons"));
    g.seconds(1.0);
    EXPECT_EQ(g.text("Canvas/TimeText"), "01:25");
    g.closeBriefing();
    EXPECT_TRUE(active(g, "Canvas/Buttons"));
    g.seconds(1.5);
    EXPECT_EQ(g.text("Canvas/TimeText"), "01:23");
}

TEST(Clock, ATimeOutFailsTheLevelOnce) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    // Shortens the allowance so that the time-out comes within a few frames rather than after 85
    // s.
    g.clock().TargetTime = 0.5f;
    const std::size_t mark = g.traceSize();
    const int requestsBefore = g.interstitialRequests();
    ASSERT_TRUE(g.until([&] { return g.clock().levelEnded(); }));
    // An exact comparison: the last frame would normally overshoot to a small negative value, so
    // the clock must set the remainder to 0.
    EXPECT_EQ(g.clock().TargetTime, 0.0f);
    EXPECT_TRUE(active(g, "Canvas/FailPanel"));
    EXPECT_EQ(g.world.clock().timeScale(), 0.0);
    EXPECT_EQ(g.text("Canvas/FailPanel/FailTime"), "00:00");  // formatted before it was set to 0
    EXPECT_EQ(g.text("Canvas/FailPanel/FailHurdles"), "0/10");
    EXPECT_FALSE(
        g.find("Camera")->component<CameraRotation>()->enabled());  // no orbit on a time-out
    // Keeps running frames after the level has ended. A clock that failed the level again in each
    // of them would raise the request count and switch the panel on more than once.
    g.seconds(3.0);
    EXPECT_EQ(g.interstitialRequests(), requestsBefore + 1);
    const auto events = g.eventsSince(mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), "active:Canvas/FailPanel:on"), 1);
    EXPECT_EQ(g.text("Canvas/TimeText"), "00:00");
}

// A pause differs from a level end: the time scale stays 1 and game time runs on, so only the
// level clock may stand still.
TEST(Clock, PausingStopsTheClockButNotGameTime) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    g.seconds(1.0);
    std::string why;
    ASSERT_TRUE(g.ui->click("PauseButton", why)) << why;
    g.frames(1);
    const std::string shownAtPause = g.text("Canvas/TimeText");
    const double gameTime = g.world.clock().gameTime();
    g.seconds(2.0);
    EXPECT_EQ(g.text("Canvas/TimeText"), shownAtPause);
    // A little under the 2 s that were run, to allow for the rounding to whole frames.
    EXPECT_GT(g.world.clock().gameTime(), gameTime + 1.9);
    EXPECT_EQ(g.world.clock().timeScale(), 1.0);
    EXPECT_FALSE(active(g, "Canvas/Buttons"));
    ASSERT_TRUE(g.ui->click("ResumeButton", why)) << why;
    // More than a full second, so the text, which shows whole seconds, must change whatever
    // fraction was left at the pause.
    g.seconds(1.2);
    EXPECT_NE(g.text("Canvas/TimeText"), shownAtPause);
}

TEST(Briefing, TypesTheStoryAndClosesByItself) {
    GameWorld g;
    const std::string story = "Clear all 10 hurdles!";
    // The story has 21 letters: 21 * 0.08 + 1.5 = 3.18 s.
    const double closesAfter = static_cast<double>(story.size()) * 0.08 + 1.5;
    g.frames(1, 0.02);
    EXPECT_EQ(g.text("Canvas/Objective/ObjectiveText"),
              "C");  // the old text was cleared; one letter at once
    // Letters are due at 0, 0.08, 0.16, 0.24, 0.32 and 0.40 s, which makes six; the seventh is not
    // due before 0.48 s.
    g.seconds(0.4, 0.02);
    EXPECT_EQ(g.text("Canvas/Objective/ObjectiveText"), story.substr(0, 6));
    const int requests = g.interstitialRequests();
    ASSERT_TRUE(g.until([&] { return !active(g, "Canvas/Objective"); }, 1000, 0.02));
    const double closedAt = g.world.clock().gameTime();
    EXPECT_NEAR(closedAt, closesAfter, 0.05);
    EXPECT_EQ(g.text("Canvas/Objective/ObjectiveText"), story);
    g.seconds(2.0, 0.02);
    EXPECT_EQ(g.interstitialRequests(), requests + 1);
    // The search includes inactive objects, so the writer must be gone altogether and not just
    // hidden with its panel.
    EXPECT_EQ(g.world.findFirstIncludingInactive<UITextTypeWriter>(), nullptr);
}

// The shipped objective closes in the first frame at or after 0.08 s a letter and 1.5 s of hold,
// at 60 and at 30 frames a second: its waits do not each run on to the next frame's start.
TEST(Briefing, TheShippedObjectiveClosesOnTime) {
    for (const double frame : {1.0 / 60.0, 1.0 / 30.0}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " s");
        GameWorld g({.scenes = CR_CONTENT_DIR "/scenes"});
        const UITextTypeWriter* writer = g.world.findFirstIncludingInactive<UITextTypeWriter>();
        ASSERT_NE(writer, nullptr);
        // Counts UTF-16 units, not bytes: a character outside ASCII takes several bytes in UTF-8
        // and would make the expected time too long.
        const std::size_t letters = utf16FromUtf8(writer->story).size();
        // Ties the test to the length of the shipped story; a change to that text changes this
        // number and the closing time worked out from it.
        ASSERT_EQ(letters, 103u);
        const double closesAt = static_cast<double>(letters) * 0.08 + 1.5;  // 9.74
        g.frames(1, frame);                                                 // opens at game time 0
        ASSERT_TRUE(active(g, "Canvas/Objective"));
        ASSERT_TRUE(g.until([&] { return !active(g, "Canvas/Objective"); }, 1000, frame));
        const double closedAt = g.world.clock().gameTime();
        EXPECT_GE(closedAt, closesAt - 1e-9);
        // Less than one frame late in total. At 30 frames a second 0.08 s is 2.4 frames; if each
        // wait were rounded up to 3 frames, every letter would lose 0.02 s and the briefing would
        // close about 2 s late.
        EXPECT_LT(closedAt, closesAt + frame);
        EXPECT_EQ(utf16FromUtf8(g.text("Canvas/Objective/ObjectiveText")).size(), letters);
    }
}

// The briefing and a pause hide the on-screen stick with their panels, so it reads 0 then; that is
// no reason for a warning, and normal play logs nothing.
TEST(Briefing, HidingTheStickWithThePanelsLogsNothing) {
    GameWorld g;
    g.frames(1);
    EXPECT_FALSE(g.world.controls().hasStick("CharacterMove"));  // hidden by the briefing
    // Lets the briefing run out by itself instead of pressing OK; the stick is asked for one frame
    // later.
    ASSERT_TRUE(g.until([&] { return !active(g, "Canvas/Objective"); }));
    g.frames(1);
    EXPECT_TRUE(g.world.controls().hasStick("CharacterMove"));
    std::string why;
    ASSERT_TRUE(g.ui->click("PauseButton", why)) << why;
    g.seconds(1.0);
    EXPECT_FALSE(g.world.controls().hasStick("CharacterMove"));  // hidden by the pause
    ASSERT_TRUE(g.ui->click("ResumeButton", why)) << why;
    g.seconds(1.0);
    EXPECT_TRUE(g.world.controls().hasStick("CharacterMove"));
    // Counts over the whole run, so the briefing, the pause and normal riding are all held to it.
    EXPECT_EQ(g.count("log"), 0);
}

TEST(Briefing, OkDuringTypingClosesAtOnceWithOneInterstitial) {
    GameWorld g;
    g.frames(1, 0.02);
    g.seconds(0.2, 0.02);
    const int requests = g.interstitialRequests();
    g.closeBriefing();
    EXPECT_FALSE(active(g, "Canvas/Objective"));
    const std::string partial = g.text("Canvas/Objective/ObjectiveText");
    EXPECT_LT(partial.size(), std::string("Clear all 10 hurdles!").size());
    // Longer than the 3.18 s the briefing takes by itself. A writer still at work would have
    // completed the text by then, and a second close would have requested another interstitial.
    g.seconds(5.0, 0.02);
    EXPECT_EQ(g.interstitialRequests(), requests + 1);
    EXPECT_EQ(g.text("Canvas/Objective/ObjectiveText"), partial);
}

TEST(Judging, ACleanRoundSucceedsAndUnlocksTheNextLevel) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    // The ending switches the camera's orbit on, which makes it the sign that the finish was
    // judged. A time-out leaves the orbit off, so it cannot pass for this ending.
    ASSERT_TRUE(g.rideForward(
        {0, 0, 0}, [&] { return g.find("Camera")->component<CameraRotation>()->enabled(); }));
    EXPECT_EQ(g.manager().HurdleCounter, 10);
    EXPECT_EQ(g.manager().FaultCounter, 0);
    EXPECT_EQ(g.count("contact", "tag", "Hurdle"), 10);
    EXPECT_EQ(g.count("sound", "object", "Sounds/Achievement"), 10);
    // The first stage: movement and controller off, texts written at once.
    EXPECT_FALSE(g.rider().component<CharacterMovement>()->enabled());
    EXPECT_FALSE(g.rider().component<cr::CapsuleBody>()->enabled());
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinHurdles"), "10/10");
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinFaults"), "0");
    const std::string timeAtFinish = g.text("Canvas/SuccessPanel/WinTime");
    EXPECT_EQ(timeAtFinish, g.clock().Timer);
    EXPECT_FLOAT_EQ(g.find("Camera")->component<SmoothFollowCS>()->distance, 10.0f);
    // Progress is not yet stored in the first stage; that belongs to the second, checked below.
    EXPECT_EQ(g.world.prefs().get("UnlockedLevels"), 0);

    const std::size_t mark = g.traceSize();
    // Just past one second the camera has stopped following, but the panel is still to come. The 4
    // s below bring the total to 5.05 s, past the second stage.
    g.seconds(1.05);
    EXPECT_FALSE(g.find("Camera")->component<SmoothFollowCS>()->enabled());
    EXPECT_FALSE(active(g, "Canvas/SuccessPanel"));
    g.seconds(4.0);
    EXPECT_TRUE(active(g, "Canvas/SuccessPanel"));
    EXPECT_EQ(g.world.clock().timeScale(), 0.0);
    EXPECT_EQ(g.world.prefs().get("UnlockedLevels"),
              1);  // absent (0) before: level 1 >= 0 stores 1
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinTime"), timeAtFinish);
    const auto events = g.eventsSince(mark);
    // The second stage in order: progress stored, interstitial requested, panel shown, time
    // frozen. Progress comes first, so it is already saved when the interstitial is asked for.
    EXPECT_LT(indexOf(events, "prefs"), indexOf(events, "ad:interstitial:request"));
    EXPECT_LT(indexOf(events, "ad:interstitial:request"),
              indexOf(events, "active:Canvas/SuccessPanel:on"));
    EXPECT_LT(indexOf(events, "active:Canvas/SuccessPanel:on"),
              indexOf(events, "time_scale:0.000000"));
}

TEST(Judging, TheTenthFaultOnLevelOneFailsAtOnce) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    // The lane at x = 8 leads through fault zones and no hurdles, which is why the panel later
    // reads 0/10.
    ASSERT_TRUE(g.rideForward({8, 0, 0}, [&] { return g.manager().FaultCounter >= 10; }));
    g.frames(1);
    EXPECT_EQ(g.manager().FaultCounter, 10);
    EXPECT_EQ(g.count("sound", "object", "Sounds/WoodHit"), 10);
    EXPECT_TRUE(g.find("Camera")->component<CameraRotation>()->enabled());
    EXPECT_FALSE(g.rider().component<CharacterMovement>()->enabled());
    EXPECT_TRUE(g.rider().component<cr::CapsuleBody>()->enabled());  // the fail ending keeps it
    EXPECT_EQ(g.text("Canvas/FailPanel/FailFaults"), "10");
    EXPECT_EQ(g.text("Canvas/FailPanel/FailHurdles"), "0/10");
    const std::size_t mark = g.traceSize();
    g.seconds(5.1);
    EXPECT_TRUE(active(g, "Canvas/FailPanel"));
    EXPECT_EQ(g.world.clock().timeScale(), 0.0);
    EXPECT_FALSE(g.world.prefs().has("UnlockedLevels"));
    const auto events = g.eventsSince(mark);
    // The failed ending has another order than the successful one: time is frozen first, then the
    // panel appears, and the interstitial is requested last.
    EXPECT_LT(indexOf(events, "time_scale:0.000000"),
              indexOf(events, "active:Canvas/FailPanel:on"));
    EXPECT_LT(indexOf(events, "active:Canvas/FailPanel:on"),
              indexOf(events, "ad:interstitial:request"));
}

// Success needs exactly the target number of hurdles and no fault. One fault is enough to fail at
// the finish, far below the ten that end level 1 on the way, and a hurdle too many fails just as
// one too few does.
TEST(Judging, FinishOutcomes) {
    enum class Ride { Clean, FaultFirst, TooFew, TooMany };
    const std::pair<Ride, bool> cases[] = {{Ride::Clean, true},
                                           {Ride::FaultFirst, false},
                                           {Ride::TooFew, false},
                                           {Ride::TooMany, false}};
    for (const auto& [ride, succeeds] : cases) {
        GameWorld g;
        g.frames(1);
        g.closeBriefing();
        auto ended = [&] { return g.find("Camera")->component<CameraRotation>()->enabled(); };
        if (ride == Ride::FaultFirst) {
            ASSERT_TRUE(g.rideForward({8, 0, 0}, [&] { return g.manager().FaultCounter == 1; }));
        }
        if (ride == Ride::TooMany) {
            // One hurdle from the lane at x = -8, then the ten of the middle lane: 11 against a
            // target of 10.
            ASSERT_TRUE(g.rideForward({-8, 0, 0}, [&] { return g.manager().HurdleCounter == 1; }));
        }
        // Too few: this ride stays on the side lane up to the finish and so misses the ten hurdles
        // of the middle lane.
        const glm::vec3 lane = ride == Ride::TooFew ? glm::vec3(-8, 0, 0) : glm::vec3(0, 0, 0);
        ASSERT_TRUE(g.rideForward(lane, ended)) << static_cast<int>(ride);
        g.seconds(5.1);
        EXPECT_EQ(active(g, "Canvas/SuccessPanel"), succeeds) << static_cast<int>(ride);
        EXPECT_EQ(active(g, "Canvas/FailPanel"), !succeeds) << static_cast<int>(ride);
    }
}

TEST(Judging, AHurdleCountsOnceAFaultAtEveryEntry) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    // Through Hurdle1 (z = 6) and back, twice.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(g.rideForward({0, 0, 3}, [&] { return g.rider().position().z > 8.0f; }));
    }
    EXPECT_EQ(g.manager().HurdleCounter, 1);
    // The hurdle loses its tag when it is counted, so later contacts with it are no longer judged
    // as a hurdle. Fault zones do count again, hence 2 after two passes.
    EXPECT_EQ(g.find("Courses/Course1/Hurdle1")->tag(), "Untagged");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(g.rideForward({8, 0, 3}, [&] { return g.rider().position().z > 8.0f; }));
    }
    EXPECT_EQ(g.manager().FaultCounter, 2);
    EXPECT_EQ(g.text("Canvas/FaultsText"), "2");
    EXPECT_EQ(g.text("Canvas/HurdlesText"), "1/10");
    // A zone with another tag changes nothing.
    ASSERT_TRUE(g.rideForward({-16, 0, 3}, [&] { return g.rider().position().z > 8.0f; }));
    EXPECT_EQ(g.manager().HurdleCounter, 1);
    EXPECT_EQ(g.manager().FaultCounter, 2);
}

// After a failed ending the controller stays enabled, so the animal can still come into zones
// (here it is put into them): none of those contacts counts, rewrites the panel, turns the pivot
// again or starts a second level end.
TEST(Judging, ContactsAfterTheEndingChangeNothing) {
    GameWorld g;
    g.frames(1);
    g.closeBriefing();
    ASSERT_TRUE(g.rideForward({8, 0, 0}, [&] { return g.manager().FaultCounter >= 10; }));
    g.frames(1);
    // Taken after the ending has turned the pivot, so that any further turn shows up as a
    // difference.
    cr::Entity* pivot = g.find("Camera")->component<SmoothFollowCS>()->target.get();
    ASSERT_NE(pivot, nullptr);
    const glm::quat pivotAtEnd = pivot->rotation();
    const std::string timeAtEnd = g.text("Canvas/FailPanel/FailTime");
    const std::size_t routinesAtEnd = g.world.routines().size();
    const int requestsAtEnd = g.interstitialRequests();
    const std::size_t mark = g.traceSize();

    // Into the first fault zone, the finish and a hurdle not yet cleared, within the first second.
    for (const glm::vec3 at : {glm::vec3(8, 0, 6), glm::vec3(0, 0, 48), glm::vec3(0, 0, 6)}) {
        // Puts the animal into the zone, since the ending has switched its movement off and it can
        // no longer be ridden there. Two frames give the physics time to report the contact.
        g.place(at);
        g.frames(2);
    }
    // Ten from the ride and one for each of the three places. Without this check the test would
    // also pass if no contact had happened at all.
    EXPECT_EQ(g.count("contact"), 10 + 3) << "the contacts did arrive";
    EXPECT_EQ(g.manager().FaultCounter, 10);
    EXPECT_EQ(g.manager().HurdleCounter, 0);
    EXPECT_EQ(g.find("Courses/Course1/Hurdle1")->tag(), "Hurdle");
    EXPECT_EQ(g.text("Canvas/FaultsText"), "10");
    EXPECT_EQ(g.text("Canvas/FailPanel/FailFaults"), "10");
    EXPECT_EQ(g.text("Canvas/FailPanel/FailHurdles"), "0/10");
    EXPECT_EQ(g.text("Canvas/FailPanel/FailTime"), timeAtEnd);
    EXPECT_EQ(pivot->rotation(), pivotAtEnd) << "the pivot was turned about again";
    EXPECT_EQ(g.world.routines().size(), routinesAtEnd) << "a second ending was started";
    // The contacts themselves are the only events allowed; a sound, a panel or a time scale change
    // would mean that one of them had been judged.
    for (const std::string& e : g.eventsSince(mark)) {
        EXPECT_TRUE(e == "contact") << "unexpected " << e;
    }

    // The one level end: the fail panel once, one interstitial, then frozen.
    g.seconds(5.0);
    EXPECT_TRUE(active(g, "Canvas/FailPanel"));
    EXPECT_EQ(g.world.clock().timeScale(), 0.0);
    EXPECT_EQ(g.interstitialRequests(), requestsAtEnd + 1);
    const auto events = g.eventsSince(mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), "active:Canvas/FailPanel:on"), 1);
}

// The new value is the stored one plus 1, not the level plus 1: level 2 with 1 stored gives 2. A
// level below the stored progress leaves it alone (3 with 5 stays 5), and it stops at 10.
TEST(Unlock, RaisesTheStoredProgressOnlyFromTheHighestLevel) {
    struct Case {
        int level;
        // Without a value the key is left unset, and it then reads as 0.
        std::optional<int> stored;
        int expected;
    };
    const Case cases[] = {{3, 3, 4}, {3, 5, 5}, {10, 10, 10}, {9, 9, 10}, {1, std::nullopt, 1},
                          {2, 1, 2}};
    for (const Case& c : cases) {
        GameWorld g({.level = c.level});
        if (c.stored) g.world.prefs().set("UnlockedLevels", *c.stored);
        g.frames(1);
        // Calls the check directly, so the rule is tested without riding the level to its end.
        g.manager().LeveLCompleteCheck();
        EXPECT_EQ(g.world.prefs().get("UnlockedLevels"), c.expected) << "level " << c.level;
    }
}

TEST(Restart, GivesANewGameManagerWithTheSameLevelAndAnimal) {
    GameWorld g({.level = 2, .animal = 2});
    g.frames(1);
    // The reference becomes empty when its object is destroyed, which is how the test knows that
    // the restart made a new manager.
    cr::Ref<GameManager> first(&g.manager());
    // A mark on the old manager: had it survived the restart, the count would still be 3 rather
    // than 0.
    g.manager().FaultCounter = 3;
    std::string why;
    // Opens the panel directly, so that its restart button can be clicked without going through a
    // pause.
    g.find("Canvas/PausePanel")->setActive(true);
    ASSERT_TRUE(g.ui->click("PauseRestart", why)) << why;
    g.frames(2);
    EXPECT_FALSE(first);
    EXPECT_EQ(g.manager().FaultCounter, 0);
    EXPECT_EQ(g.manager().MissionCounter, 15);
    EXPECT_EQ(&g.rider(), g.find("Horse2"));
    EXPECT_EQ(g.world.clock().timeScale(), 1.0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The shipped animal selection names the horse in view, and only that one.
TEST(AnimalNames, OnlyTheChosenHorsesNameIsShown) {
    GameWorld g({.animal = 1, .scene = "AnimalSelection", .scenes = CR_CONTENT_DIR "/scenes"});
    g.frames(1);
    EXPECT_EQ(g.text("Canvas/HorseName1"), "Copper");
    EXPECT_TRUE(active(g, "Canvas/HorseName1"));
    EXPECT_FALSE(active(g, "Canvas/HorseName2"));
    // Calls the button's handler directly to step from horse 1 to horse 2; after a frame the names
    // must have changed places.
    g.find("Selection")->component<AnimalSelection>()->ForwardPressed();
    g.frames(1);
    EXPECT_FALSE(active(g, "Canvas/HorseName1"));
    EXPECT_TRUE(active(g, "Canvas/HorseName2"));
    EXPECT_EQ(g.text("Canvas/HorseName2"), "Mistral");
}

}  // namespace
}  // namespace game
