// Scene loading: deferred requests, surviving objects, finds, handles across loads.
#include <gtest/gtest.h>

#include "test_support.h"

namespace cr {
namespace {

class Marker : public Component {
  public:
    int value = 0;
};

// Repeats its request in each frame it runs, and belongs to the scene being replaced. The flag
// turns true only if a name search made after the request still finds this component's own entity.
class Loader : public Component {
  public:
    std::string target;
    bool sawOwnSceneAfterRequest = false;

  protected:
    void onFrame() override {
        world().requestLoad(target);
        // The request takes effect after this frame: our scene is still here.
        sawOwnSceneAfterRequest = world().findByName("Loader") == &entity();
    }
};

// Marker values tell the objects apart: 7 on the Service that outlives Menu, 1 on Play's Rider.
// Build indices 0 and 3 differ from the list positions 0 and 1, so loadNow(3) works only if scenes
// are looked up by buildIndex.
struct TwoScenes : ::testing::Test {
    World world;
    void SetUp() override {
        world.setLogToStderr(false);
        world.trace().openInMemory();
        test::addScene(world, "Menu", 0, [](World& w) {
            Entity& l = w.create("Loader");
            l.add<Loader>().target = "Play";
            Entity& keep = w.create("Service");
            keep.add<Marker>().value = 7;
            keep.keepAcrossLoads();
            w.create("MenuOnly").setTag("Menu");
        });
        test::addScene(world, "Play", 3, [](World& w) {
            Entity& root = w.create("Course");
            // Shares its tag with the active Pivot and is created first, so a tag search that
            // accepted inactive objects could return this one.
            Entity& hidden = w.create("Hidden", &root);
            hidden.setTag("Pivot");
            hidden.setActive(false);
            w.create("Pivot", &root).setTag("Pivot");
            w.create("Rider").add<Marker>().value = 1;
        });
    }
};

TEST_F(TwoScenes, ARequestedLoadTakesEffectAfterTheFrame) {
    ASSERT_TRUE(world.loadNow("Menu"));
    EXPECT_EQ(world.activeSceneName(), "Menu");
    Ref<Entity> menuOnly(world.findByName("MenuOnly"));
    world.runFrame(0.02);
    EXPECT_EQ(world.activeSceneName(), "Play");
    EXPECT_EQ(world.activeSceneIndex(), 3);
    EXPECT_FALSE(menuOnly);
    ASSERT_NE(world.findByName("Service"), nullptr);
    EXPECT_EQ(world.findByName("Service")->component<Marker>()->value, 7);
}

TEST_F(TwoScenes, TheRequestingSceneStaysUsableForTheRestOfTheStep) {
    ASSERT_TRUE(world.loadNow("Menu"));
    Loader* loader = world.findByName("Loader")->component<Loader>();
    Ref<Loader> ref(loader);
    bool seen = false;
    // Read the flag right after the per-frame phase, before the load applies.
    class Peek : public WorldSystem {
      public:
        Ref<Loader> loader;
        bool* seen;
        // The handle is tested first because the loader dies with its scene. The result leaves
        // through a pointer to the test's local, as the world owns the system.
        void phaseEnded(World&, FramePhase phase) override {
            if (phase == FramePhase::Frame && loader) *seen = loader->sawOwnSceneAfterRequest;
        }
    };
    auto& peek = world.addSystem(std::make_unique<Peek>());
    peek.loader = ref;
    peek.seen = &seen;
    world.runFrame(0.02);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(ref);
}

TEST_F(TwoScenes, FindsSeeActiveObjectsOnly) {
    ASSERT_TRUE(world.loadNow(3));
    Entity* pivot = world.findByTag("Pivot");
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->path(), "Course/Pivot");
    EXPECT_EQ(world.findByName("Hidden"), nullptr);
    EXPECT_NE(world.findByPath("Course/Hidden"), nullptr);
    EXPECT_EQ(world.findFirst<Marker>()->value, 1);
    // Play was loaded directly, so there is no Service from Menu and Rider holds the one Marker.
    // Switching it off leaves findFirst nothing to return.
    world.findByName("Rider")->setActive(false);
    EXPECT_EQ(world.findFirst<Marker>(), nullptr);
    EXPECT_NE(world.findFirstIncludingInactive<Marker>(), nullptr);
}

TEST_F(TwoScenes, UnknownOrFailingScenesKeepTheRunningOne) {
    ASSERT_TRUE(world.loadNow("Menu"));
    SceneDef broken;
    broken.name = "Broken";
    broken.buildIndex = 9;
    // A failed preparation fills errors and returns an empty SceneBuilder. Menu must still be
    // whole afterwards, so a load may not tear anything down before this has succeeded.
    broken.prepare = [](std::string& errors) {
        errors = "broken.json: /objects/0: unknown component type \"Nope\"";
        return SceneBuilder{};
    };
    world.sceneList().add(broken);
    EXPECT_FALSE(world.loadNow("Broken"));
    EXPECT_FALSE(world.loadNow("Nowhere"));
    EXPECT_FALSE(world.loadNow(42));
    EXPECT_EQ(world.activeSceneName(), "Menu");
    EXPECT_NE(world.findByName("MenuOnly"), nullptr);
    bool loggedTheReason = false;
    for (const auto& line : world.trace().lines()) {
        // The event is compared first because other events may carry a value that is not a string,
        // for which get<std::string> throws.
        if (line["event"] == "log" &&
            line["value"].get<std::string>().find("unknown component type") != std::string::npos) {
            loggedTheReason = true;
        }
    }
    EXPECT_TRUE(loggedTheReason);
}

TEST_F(TwoScenes, ReloadingGivesFreshObjectsAndOldHandlesReadEmpty) {
    ASSERT_TRUE(world.loadNow("Play"));
    Ref<Marker> first(world.findFirst<Marker>());
    // A reused object would still show 99. Reading 1 at the end proves that the builder ran again
    // although Play was already the active scene.
    first->value = 99;
    world.requestLoad("Play");
    world.runFrame(0.02);
    EXPECT_FALSE(first);
    ASSERT_NE(world.findFirst<Marker>(), nullptr);
    EXPECT_EQ(world.findFirst<Marker>()->value, 1);
}

TEST_F(TwoScenes, TheTimeScaleSurvivesLoads) {
    ASSERT_TRUE(world.loadNow("Menu"));
    // The scale is zero before the Loader has run, so reaching Play also shows that onFrame and
    // the load go on while time stands still.
    world.clock().setTimeScale(0.0);
    world.runFrame(0.02);
    EXPECT_EQ(world.clock().timeScale(), 0.0);
    EXPECT_EQ(world.activeSceneName(), "Play");
}

// Long play restarts the same scene again and again: the step order must not keep a place for
// every component ever made, and the survivor must still be stepped once per frame.
TEST_F(TwoScenes, AThousandReloadsLeaveTheStepOrderAsShortAsTheFirst) {
    ASSERT_TRUE(world.loadNow("Menu"));
    world.runFrame(0.02);  // the menu's loader asks for Play
    Entity* service = world.findByName("Service");
    ASSERT_NE(service, nullptr);
    auto& counter = service->add<test::Recorder>();
    world.runFrame(0.02);
    // Both baselines are taken after a frame with the new Recorder in place. If live is 3 (Marker
    // and Recorder on Service, Marker on Rider), the order may hold at most 6 places after 1000
    // reloads; keeping one for each discarded Rider marker would take about 1000.
    const std::size_t live = world.componentCount();
    const int framesBefore = counter.frames;
    for (int i = 0; i < 1000; ++i) {
        world.requestLoad("Play");
        world.runFrame(0.02);
    }
    EXPECT_EQ(world.componentCount(), live);
    EXPECT_LE(world.stepOrderLength(), 2 * live);
    EXPECT_EQ(counter.frames, framesBefore + 1000);
}

TEST(StepOrder, StaysCreationOrderWhileComponentsComeAndGo) {
    World world;
    world.setLogToStderr(false);
    std::vector<std::string> log;
    std::vector<Ref<Entity>> alive;
    int made = 0;
    auto make = [&] {
        Entity& e = world.create("E" + std::to_string(made));
        // The label is the object's number, so E5 logs "5.frame". The Recorder starts without a
        // log, so anything it notes before setLog is dropped.
        e.add<test::Recorder>(nullptr).setLog(&log, std::to_string(made));
        alive.emplace_back(&e);
        ++made;
    };
    for (int i = 0; i < 8; ++i)
        make();
    // Round 0 starts with objects 0 to 7, keeps 0, 3 and 6 and adds 8 to 11, which makes seven.
    // Later rounds also drop from seven to three and return to seven, so gaps keep opening at
    // changing places.
    for (int round = 0; round < 6; ++round) {
        // Remove all but every third object, then add a few: the gaps outnumber the living.
        for (std::size_t i = 0; i < alive.size(); ++i) {
            if (i % 3 != 0 && alive[i]) world.destroy(*alive[i]);
        }
        world.runFrame(0.01);
        // Relies on the frame above, after which the handles of destroyed objects read empty.
        // erase_if keeps the rest in order and make appends, so alive stays in creation order.
        std::erase_if(alive, [](const Ref<Entity>& r) { return !r; });
        for (int i = 0; i < 4; ++i)
            make();
        world.runFrame(0.01);  // begins of the new ones
        log.clear();
        world.runFrame(0.01);
        std::vector<std::string> expected;
        for (const auto& r : alive)
            expected.push_back(r->name().substr(1) + ".frame");
        std::vector<std::string> frames;
        for (const auto& line : log) {
            if (line.ends_with(".frame")) frames.push_back(line);
        }
        EXPECT_EQ(frames, expected) << "round " << round;
        EXPECT_LE(world.stepOrderLength(), 2 * world.componentCount() + 8);
    }
}

TEST(Handles, EmptyOnceTheWorldIsGone) {
    Ref<Entity> ref;
    {
        World world;
        ref = Ref<Entity>(&world.create("Temp"));
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
    World other;
    other.create("Another");
    EXPECT_FALSE(ref);
}

TEST(Handles, AReusedSlotDoesNotReviveAnOldHandle) {
    World world;
    Entity& a = world.create("A");
    Ref<Entity> old(&a);
    world.destroy(a);
    // The frame carries out the destroy, so that the slot is free when B is created.
    world.runFrame(0.01);
    Entity& b = world.create("B");
    Ref<Entity> fresh(&b);
    EXPECT_EQ(old.id().slot, fresh.id().slot);  // the slot was reused ...
    EXPECT_FALSE(old);                          // ... but the old handle stays empty
    EXPECT_EQ(fresh.get(), &b);
}

}  // namespace
}  // namespace cr
