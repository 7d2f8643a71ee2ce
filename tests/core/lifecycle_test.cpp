// The order of the entry points within a frame and across a scene's life.
#include <gtest/gtest.h>

#include "test_support.h"

namespace cr {
namespace {

using test::Recorder;

// Records the order in which a World calls its components, routines and render system, as strings
// in one log, and compares that log with the expected sequence. Recorder components add their
// label and the step they are in; their hooks, such as onFrameDo, act from inside a pass to start
// routines, activate, destroy or request a load. Scenes are built by callbacks that run on
// loading, so hooks are set after loadNow and before the first runFrame. This routine marks where
// its waits resume and requests the destruction of the victim at the end of a frame.
Routine phaseRoutine(World& world, std::vector<std::string>& log, Entity& victim) {
    // A routine runs up to its first wait as soon as it is started, so without this one "routine"
    // would be logged in the middle of A's begin in frame 1.
    co_await waitNextFrame();
    log.push_back("routine");
    co_await waitEndOfFrame();
    log.push_back("endOfFrame");
    // This is a request only: the next line is logged before the victim's disabled and destroyed
    // steps.
    world.destroy(victim);
    log.push_back("destroy requested");
}

TEST(Lifecycle, FrameOrderFromLoadToUnload) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    world.addSystem(std::make_unique<test::RenderNoter>(&log));
    test::addScene(world, "First", 0, [&log](World& w) {
        Entity& a = w.create("A");
        a.add<Recorder>(&log, "A");
        Entity& b = w.create("B");
        b.add<Recorder>(&log, "B");
    });
    test::addScene(world, "Second", 1,
                   [&log](World& w) { w.create("C").add<Recorder>(&log, "C"); });
    ASSERT_TRUE(world.loadNow("First"));

    Recorder* a = world.findByName("A")->component<Recorder>();
    Entity* b = world.findByName("B");
    // Begin runs in frame 1, so the routine's next-frame wait resumes in frame 2, the same frame
    // in which the load is requested.
    a->onBeginDo = [&](Recorder& self) { self.startRoutine(phaseRoutine(world, log, *b)); };
    a->onFrameDo = [&](Recorder& self) {
        // Requested in the per-frame step, yet the late step, the render and the end of the frame
        // still run for the old scene before it is replaced.
        if (self.frames == 2) world.requestLoad("Second");
    };

    world.runFrame(0.02);  // one fixed step
    world.runFrame(0.02);

    const std::vector<std::string> expected = {
        // Loading: every object is created and enabled, in scene order.
        "A.created", "A.enabled", "B.created", "B.enabled",
        // Frame 1: begins, fixed step, per-frame, late, render.
        "A.begin", "B.begin", "A.fixed", "B.fixed", "A.frame", "B.frame", "A.late", "B.late",
        "render",
        // Frame 2: routines resume after the per-frame steps and at the end of the frame; the
        // destroy takes effect after that; then the requested load replaces the scene.
        "A.fixed", "B.fixed", "A.frame", "B.frame", "routine", "A.late", "B.late", "render",
        "endOfFrame", "destroy requested", "B.disabled", "B.destroyed", "A.disabled", "A.destroyed",
        "C.created", "C.enabled"};
    // C has no begin in the list: its scene is loaded at the close of frame 2, and begins run in
    // the frame that follows.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(world.activeSceneName(), "Second");
}

TEST(Lifecycle, FixedStepsFollowGameTime) {
    struct Case {
        double frameTime;
        double timeScale;
        int frames;
        // Game time is frames * frameTime * timeScale, divided by 0.02 s a step. Ten frames of 0.1
        // s make 1 s, so 50 steps or 5 a frame; eight of 0.005 s make 0.04 s, so 2 steps, with
        // most frames running none.
        int expectedFixedSteps;
    };
    const Case cases[] = {
        {1.0 / 60.0, 1.0, 60, 50},  // 1 s of game time at 0.02 s a step
        {1.0 / 60.0, 0.5, 60, 25},
        {1.0 / 60.0, 0.0, 60, 0},  // a time scale of 0: no fixed steps at all
        {0.1, 1.0, 10, 50},        // long frames run several steps each
        {0.005, 1.0, 8, 2},
    };
    for (const Case& c : cases) {
        // A new World for each case, so no part of a step left over from one counts towards the
        // next.
        World world;
        world.setLogToStderr(false);
        std::vector<std::string> log;
        test::addScene(world, "S", 0, [&log](World& w) { w.create("A").add<Recorder>(&log, "A"); });
        ASSERT_TRUE(world.loadNow(0));
        world.clock().setTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i)
            world.runFrame(c.frameTime);
        const auto fixed = std::count(log.begin(), log.end(), "A.fixed");
        EXPECT_EQ(fixed, c.expectedFixedSteps)
            << "frame time " << c.frameTime << " scale " << c.timeScale;
    }
}

TEST(Lifecycle, InactiveObjectWakesWhenActivatedAndBeginsBeforeItsFirstFrame) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    test::addScene(world, "S", 0, [&log](World& w) {
        w.create("Switch").add<Recorder>(&log, "S");
        Entity& sleeper = w.create("Sleeper");
        // Deactivated before the child gets its Recorder, so nothing of Z is logged while the
        // scene loads.
        sleeper.setActive(false);
        w.create("Child", &sleeper).add<Recorder>(&log, "Z");
    });
    ASSERT_TRUE(world.loadNow(0));
    auto* sw = world.findByName("Switch")->component<Recorder>();
    Entity* sleeper = world.findByPath("Sleeper");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->child(0)->activeInHierarchy());
    sw->onFrameDo = [&](Recorder& self) {
        // Activation takes effect inside this call: Z is created and enabled between S.frame and
        // S.late. Z gets no late step in that frame; its begin comes at the start of the next one,
        // ahead of S.frame.
        if (self.frames == 1) sleeper->setActive(true);
    };
    world.runFrame(0.005);  // short frames: no fixed step in this test
    world.runFrame(0.005);
    const std::vector<std::string> expected = {"S.created", "S.enabled", "S.begin", "S.frame",
                                               "Z.created", "Z.enabled", "S.late",  "Z.begin",
                                               "S.frame",   "Z.frame",   "S.late",  "Z.late"};
    EXPECT_EQ(log, expected);
}

// Deferred children are made inside the first activation, before the object's own components
// wake, and then wake in the order children that were there all along would have; an object
// that is active already makes them at once; a tool can make them without showing them.
TEST(Lifecycle, DeferredChildrenAreMadeAndWokenOnTheFirstActivation) {
    enum class When { OnActivation, AlreadyActive, ForInspection };
    for (const When when : {When::OnActivation, When::AlreadyActive, When::ForInspection}) {
        SCOPED_TRACE(static_cast<int>(when));
        World world;
        world.setLogToStderr(false);
        std::vector<std::string> log;
        int made = 0;
        const auto makeChildren = [&](Entity& parent) {
            ++made;
            log.push_back("make");
            Entity& child = parent.world().create("Child", &parent);
            child.add<Recorder>(&log, "C");
            Entity& hidden = parent.world().create("Hidden", &child);
            // Switched off before its Recorder is added and never switched on, so no "H" entry may
            // appear in any of the expected lists.
            hidden.setActive(false);
            hidden.add<Recorder>(&log, "H");
        };
        Entity& sleeper = world.create("Sleeper");
        if (when != When::AlreadyActive) sleeper.setActive(false);
        sleeper.add<Recorder>(&log, "P");
        // Drops what adding P logged. When the sleeper is already active, P was created and
        // enabled there, which is why that expected list has no "P.created".
        log.clear();
        world.deferChildren(sleeper, makeChildren);
        if (when == When::ForInspection) {
            // Makes the children while the sleeper stays inactive: the callback runs, but the
            // child's Recorder is not created yet.
            world.makeDeferredChildren();
            EXPECT_EQ(log, (std::vector<std::string>{"make"}));
            ASSERT_EQ(sleeper.childCount(), 1u);
            EXPECT_FALSE(sleeper.child(0)->activeInHierarchy());
            log.clear();
        } else if (when == When::OnActivation) {
            EXPECT_EQ(sleeper.childCount(), 0u);
            EXPECT_TRUE(sleeper.childrenDeferred());
        }
        // On, off and on again: the second activation must enable the same children and not make
        // new ones, hence the single call checked below. For a sleeper that is already active the
        // first call changes nothing.
        sleeper.setActive(true);
        sleeper.setActive(false);
        sleeper.setActive(true);
        EXPECT_EQ(made, 1);
        EXPECT_FALSE(sleeper.childrenDeferred());
        std::vector<std::string> expected;
        if (when == When::AlreadyActive) {
            expected = {"make",       "C.created", "C.enabled", "P.disabled",
                        "C.disabled", "P.enabled", "C.enabled"};
        } else {
            expected = {"P.created",  "P.enabled",  "C.created", "C.enabled",
                        "P.disabled", "C.disabled", "P.enabled", "C.enabled"};
            // Only here does the callback run inside the activation, ahead of P.created. In the
            // inspection case "make" was checked and cleared earlier.
            if (when == When::OnActivation) expected.insert(expected.begin(), "make");
        }
        EXPECT_EQ(log, expected);
        EXPECT_FALSE(world.findByPath("Sleeper/Child/Hidden")->activeInHierarchy());
    }
}

TEST(Lifecycle, DisablingAComponentStopsItsStepsButNotItsObject) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    Entity& e = world.create("E");
    auto& r = e.add<Recorder>(&log, "R");
    world.runFrame(0.01);
    r.setEnabled(false);
    world.runFrame(0.01);
    r.setEnabled(true);
    world.runFrame(0.01);
    // Enabling again repeats neither created nor begin. No fixed step shows up either: game time
    // reaches the 0.02 s of one step in the second frame, while the component is disabled.
    const std::vector<std::string> expected = {"R.created", "R.enabled", "R.begin",
                                               "R.frame",   "R.late",    "R.disabled",
                                               "R.enabled", "R.frame",   "R.late"};
    EXPECT_EQ(log, expected);
}

TEST(Lifecycle, DestroyedDuringAPassGetsNoFurtherSteps) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    // The order of creation matters: First gets its per-frame step before Second, so the destroy
    // arrives before V.frame would have run.
    Entity& first = world.create("First");
    Entity& second = world.create("Second");
    auto& killer = first.add<Recorder>(&log, "K");
    second.add<Recorder>(&log, "V");
    // A Ref can be tested after its target has gone, which the plain reference to the object does
    // not allow.
    Ref<Entity> victim(&second);
    killer.onFrameDo = [&](Recorder&) {
        world.destroy(second);
        // Still usable for the rest of this frame...
        EXPECT_TRUE(victim);
        EXPECT_EQ(victim->name(), "Second");
    };
    world.runFrame(0.01);
    // ...and empty after it.
    EXPECT_FALSE(victim);
    EXPECT_EQ(std::count(log.begin(), log.end(), "V.frame"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "V.late"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "V.destroyed"), 1);
    EXPECT_EQ(world.findByName("Second"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentKeepsItsObject) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    Entity& e = world.create("E");
    auto& r = e.add<Recorder>(&log, "R");
    Ref<Recorder> ref(&r);
    world.runFrame(0.01);
    // Called between frames, so the component gets no step in the next one and R.frame stays at 1.
    // After that frame only the Ref may be used, not r.
    world.destroy(r);
    world.runFrame(0.01);
    EXPECT_FALSE(ref);
    EXPECT_EQ(e.component<Recorder>(), nullptr);
    EXPECT_EQ(world.findByName("E"), &e);
    EXPECT_EQ(std::count(log.begin(), log.end(), "R.frame"), 1);
}

}  // namespace
}  // namespace cr
