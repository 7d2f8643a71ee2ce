// Trigger contacts through real frames: when they are queued, when and in which order they are
// delivered, what they carry, and when they are dropped.
#include <gtest/gtest.h>

#include "physics_world.h"
#include "platform/core/routine.h"

namespace cr::test {
namespace {

// Moves the rider along z by `step` each frame, with a light downward push like a grounded rider.
void rideAlong(Entity& rider, float step) {
    rider.component<Script>()->frame = [step](Script& s) {
        s.entity().component<CapsuleBody>()->move({0.0f, -0.02f, step});
    };
}

TEST(Contacts, OncePerEntryAgainAfterLeavingNothingWhileInsideOrDisabled) {
    PhysicsWorld w;
    w.ground();
    w.gate("Gate", 5.0f, 1.0f);  // z from 4.5 to 5.5
    Entity& rider = w.rider();
    CapsuleBody& body = *rider.component<CapsuleBody>();

    rideAlong(rider, 0.25f);
    w.frames(15);  // capsule front at 4.25: not yet
    EXPECT_EQ(w.journal.contacts(), Lines{});
    w.frames(1);  // front at 4.5: touching
    EXPECT_EQ(w.journal.contacts(), Lines{"Gate"});
    w.frames(6);  // well inside
    EXPECT_EQ(w.journal.contacts(), Lines{"Gate"});
    w.frames(10);  // out beyond the far side (back of the capsule at 7.5)
    EXPECT_EQ(w.journal.contacts(), Lines{"Gate"});

    rideAlong(rider, -0.25f);  // back through it
    w.frames(20);
    EXPECT_EQ(w.journal.contacts(), (Lines{"Gate", "Gate"}));
    EXPECT_NEAR(rider.position().z, 3.0f, 1e-3f);

    // Disabled: no motion, no contacts, even when placed inside the zone meanwhile.
    body.setEnabled(false);
    rideAlong(rider, 0.25f);
    w.frames(10);
    EXPECT_NEAR(rider.position().z, 3.0f, 1e-3f);
    rider.setPosition({0.0f, 0.0f, 5.0f});
    w.frames(10);
    EXPECT_EQ(w.journal.contacts(), (Lines{"Gate", "Gate"}));
    EXPECT_EQ(rider.position().z, 5.0f);

    // Enabled again inside it: the first move enters it.
    body.setEnabled(true);
    rideAlong(rider, 0.0f);
    w.frames(1);
    EXPECT_EQ(w.journal.contacts(), (Lines{"Gate", "Gate", "Gate"}));
    // Disabling counts as leaving: disabled and enabled while inside, it is entered again.
    body.setEnabled(false);
    body.setEnabled(true);
    w.frames(3);
    EXPECT_EQ(w.journal.contacts(), (Lines{"Gate", "Gate", "Gate", "Gate"}));
    EXPECT_EQ(w.contactEvents().size(), 4u);
}

TEST(Contacts, TheTagIsReadAtDeliverySoRetaggingCountsFromTheNextContact) {
    PhysicsWorld w;
    w.ground();
    Entity& gate = w.gate("Gate", 3.0f, 0.5f, "Hurdle");
    Entity& rider = w.rider();
    std::vector<std::string> seen;
    // Like the course judge: a hurdle counts once, then it is retagged.
    rider.component<Script>()->contact = [&seen](Script&, const Contact& c) {
        seen.push_back(c.zone->tag());
        if (c.zone->tag() == "Hurdle") c.zone->setTag("Untagged");
    };
    rideAlong(rider, 0.5f);
    w.frames(14);  // through it
    rideAlong(rider, -0.5f);
    w.frames(14);  // back through it
    EXPECT_EQ(seen, (Lines{"Hurdle", "Untagged"}));
    EXPECT_EQ(w.contactEvents(), (Lines{"Gate|Hurdle", "Gate|Untagged"}));

    // Retagged between the move and the delivery (later in the same phase): the new tag counts.
    Entity& judge = w.world.create("Retagger");
    auto& retag = judge.add<Script>();
    retag.frame = [&gate, &w](Script&) {
        if (w.physics->pendingContacts() > 0) gate.setTag("Fault");
    };
    rideAlong(rider, 0.5f);
    w.frames(14);
    EXPECT_EQ(seen, (Lines{"Hurdle", "Untagged", "Fault"}));
    EXPECT_EQ(w.contactEvents().back(), "Gate|Fault");
}

Routine moveOnNextFrame(CapsuleBody& body, Journal& journal) {
    co_await waitNextFrame();
    body.move({0.0f, 0.0f, 2.0f});
    journal.lines.push_back("moved");
}

TEST(Contacts, DeliveredRightAfterThePhaseOfTheMoveNeverFromInsideIt) {
    enum class Where { Fixed, Frame, Routine, Late };
    struct Case {
        Where where;
        std::string phase;
    };
    const Case cases[] = {{Where::Fixed, "fixed"},
                          {Where::Frame, "frame"},
                          {Where::Routine, "routines"},
                          {Where::Late, "late"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        PhysicsWorld w;
        w.ground();
        w.gate("Gate", 2.0f, 0.2f);
        Entity& rider = w.rider();
        CapsuleBody& body = *rider.component<CapsuleBody>();
        Script& script = *rider.component<Script>();
        // Another component, later in the step order, notes its own step after the move.
        Script& later = w.world.create("Later").add<Script>();
        w.frames(1);

        w.journal.notePhases = true;
        bool done = false;
        const auto moveOnce = [&](Script&) {
            if (done) return;
            done = true;
            body.move({0.0f, 0.0f, 2.0f});
            w.journal.lines.push_back("moved");
        };
        const auto note = [&](Script&) {
            if (done) w.journal.lines.push_back("later");
        };
        switch (c.where) {
            case Where::Fixed:
                script.fixed = moveOnce;
                later.fixed = note;
                break;
            case Where::Frame:
                script.frame = moveOnce;
                later.frame = note;
                break;
            case Where::Routine:
                script.startRoutine(moveOnNextFrame(body, w.journal));
                break;
            case Where::Late:
                script.late = moveOnce;
                later.late = note;
                break;
        }
        w.frames(1);

        const Lines& l = w.journal.lines;
        const auto at = [&](const std::string& s) {
            return std::find(l.begin(), l.end(), s) - l.begin();
        };
        ASSERT_EQ(w.journal.contacts(), Lines{"Gate"});
        const auto moved = at("moved");
        const auto contact = at("contact:Gate");
        ASSERT_LT(moved, contact);
        EXPECT_EQ(l[static_cast<std::size_t>(contact - 1)], "end:" + c.phase);
        if (c.where != Where::Routine) {
            EXPECT_LT(at("later"), contact);
        }
        EXPECT_EQ(script.contactPhases, Lines{c.phase});
    }
}

TEST(Contacts, EachFixedStepsContactsComeBeforeTheNextStep) {
    PhysicsWorld w;
    w.ground();
    w.gate("Gate", 2.0f, 0.2f);
    Entity& rider = w.rider();
    Script& script = *rider.component<Script>();
    int step = 0;
    script.fixed = [&](Script& s) {
        w.journal.lines.push_back("step" + std::to_string(++step));
        if (step == 1) s.entity().component<CapsuleBody>()->move({0.0f, 0.0f, 2.0f});
    };
    w.frames(1, 0.04);  // two fixed steps in one frame
    EXPECT_EQ(w.journal.lines, (Lines{"step1", "contact:Gate", "step2"}));
}

TEST(Contacts, ZonesCrossedInOneMoveArriveInTheOrderReached) {
    PhysicsWorld w;
    w.ground();
    // Made in another order than the one they are reached in.
    w.gate("C", 8.0f, 0.05f);
    w.gate("A", 2.0f, 0.05f);
    w.gate("B", 5.0f, 0.05f);
    Entity& rider = w.rider();
    rideAlong(rider, 10.0f);
    w.frames(1);
    EXPECT_EQ(w.journal.contacts(), (Lines{"A", "B", "C"}));
    EXPECT_EQ(w.contactEvents(), (Lines{"A|Untagged", "B|Untagged", "C|Untagged"}));
    rideAlong(rider, -10.0f);
    w.frames(1);
    EXPECT_EQ(w.journal.contacts(), (Lines{"A", "B", "C", "C", "B", "A"}));
}

TEST(Contacts, ALongFrameThroughAThinZoneStillReportsIt) {
    PhysicsWorld w;
    w.ground();
    w.gate("Thin", 25.0f, 0.02f);
    Entity& rider = w.rider();
    // 50 units/s for a 1 s frame: one move of 50 units.
    rider.component<Script>()->frame = [](Script& s) {
        const float dt = static_cast<float>(s.world().clock().frameTime());
        s.entity().component<CapsuleBody>()->move({0.0f, 0.0f, 50.0f * dt});
    };
    w.frames(1, 1.0);
    EXPECT_NEAR(rider.position().z, 50.0f, 1e-3f);
    EXPECT_EQ(w.journal.contacts(), Lines{"Thin"});
}

TEST(Contacts, DroppedWhenBodyOrZoneIsGoneBeforeDelivery) {
    // What a later component does in the same phase, after the move queued the contact.
    struct Case {
        std::string name;
        std::function<void(World&, Entity& rider, Entity& zone)> act;
        bool delivered;
    };
    const Case cases[] = {
        {"nothing", [](World&, Entity&, Entity&) {}, true},
        {"body disabled",
         [](World&, Entity& r, Entity&) { r.component<CapsuleBody>()->setEnabled(false); }, false},
        {"body disabled and enabled again",
         [](World&, Entity& r, Entity&) {
             r.component<CapsuleBody>()->setEnabled(false);
             r.component<CapsuleBody>()->setEnabled(true);
         },
         false},
        {"rider deactivated", [](World&, Entity& r, Entity&) { r.setActive(false); }, false},
        {"body destroyed",
         [](World& world, Entity& r, Entity&) { world.destroy(*r.component<CapsuleBody>()); },
         false},
        {"rider destroyed", [](World& world, Entity& r, Entity&) { world.destroy(r); }, false},
        {"zone destroyed", [](World& world, Entity&, Entity& z) { world.destroy(z); }, false},
        {"zone disabled",
         [](World&, Entity&, Entity& z) { z.component<TriggerZone>()->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.ground();
        Entity& zone = w.gate("Gate", 2.0f, 0.2f);
        Entity& rider = w.rider();
        // The contact goes to every live component of the rider, this one included.
        Script& other = rider.add<Script>();
        other.journal = &w.journal;
        bool moved = false;
        rider.component<Script>()->frame = [&](Script& s) {
            if (moved) return;
            moved = true;
            s.entity().component<CapsuleBody>()->move({0.0f, 0.0f, 3.0f});
        };
        Script& actor = w.world.create("Actor").add<Script>();
        bool acted = false;
        actor.frame = [&](Script&) {
            if (!moved || acted) return;
            acted = true;
            c.act(w.world, rider, zone);
        };
        w.frames(2);
        EXPECT_EQ(w.journal.contacts().size(), c.delivered ? 2u : 0u);
        EXPECT_EQ(w.contactEvents().size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(w.physics->pendingContacts(), 0u);
    }
}

TEST(Contacts, AHandlerThatMovesTheBodyGetsItsContactsInTheSameFrame) {
    PhysicsWorld w;
    w.ground();
    w.gate("First", 2.0f, 0.2f);
    w.gate("Second", 6.0f, 0.2f);
    Entity& rider = w.rider();
    Script& script = *rider.component<Script>();
    bool moved = false;
    script.frame = [&](Script& s) {
        if (moved) return;
        moved = true;
        s.entity().component<CapsuleBody>()->move({0.0f, 0.0f, 3.0f});
    };
    script.contact = [](Script& s, const Contact& c) {
        if (c.zone->name() == "First") s.entity().component<CapsuleBody>()->move({0, 0, 4.0f});
    };
    w.frames(1);
    EXPECT_EQ(w.journal.contacts(), (Lines{"First", "Second"}));
    EXPECT_EQ(script.contactPhases, (Lines{"frame", "frame"}));
}

}  // namespace
}  // namespace cr::test
