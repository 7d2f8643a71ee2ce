#pragma once
// A world with physics for the component tests: ground, boxes, zones and a rider built in code,
// a component that moves the rider from the step of our choosing, and a journal of phase ends
// and contacts in the order they happened.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "platform/physics/capsule_motor.h"
#include "platform/physics/ground_plane.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/solid_box.h"
#include "platform/physics/trigger_zone.h"

namespace cr::test {

inline const char* phaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            return "input";
        case FramePhase::Begin:
            return "begin";
        case FramePhase::Fixed:
            return "fixed";
        case FramePhase::Frame:
            return "frame";
        case FramePhase::Routines:
            return "routines";
        case FramePhase::Late:
            return "late";
        case FramePhase::Render:
            return "render";
        case FramePhase::EndOfFrame:
            return "endofframe";
        case FramePhase::Flush:
            return "flush";
        case FramePhase::SceneLoad:
            return "sceneload";
    }
    return "?";
}

// What happened, in order: "end:<phase>" lines (only when noting phases), step notes and
// "contact:<zone name>" lines.
struct Journal {
    std::vector<std::string> lines;
    bool notePhases = false;
    std::string lastPhase = "none";

    // Only the contact lines.
    std::vector<std::string> contacts() const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind("contact:", 0) == 0) out.push_back(l.substr(8));
        }
        return out;
    }
};

// Notes the end of every phase; added before the physics system, so its note comes before the
// contacts physics delivers at the same phase end.
class PhaseNoter : public WorldSystem {
  public:
    explicit PhaseNoter(Journal& journal) : journal_(journal) {}
    void phaseEnded(World&, FramePhase phase) override {
        journal_.lastPhase = phaseName(phase);
        if (journal_.notePhases) journal_.lines.push_back(std::string("end:") + phaseName(phase));
    }

  private:
    Journal& journal_;
};

// Runs what a test gives it at each entry point, and notes contacts with the phase that ended
// last before them.
class Script : public Component {
  public:
    Journal* journal = nullptr;
    std::function<void(Script&)> fixed;
    std::function<void(Script&)> frame;
    std::function<void(Script&)> late;
    std::function<void(Script&, const Contact&)> contact;
    std::vector<std::string> contactPhases;  // the phase that ended last before each contact

  protected:
    void onFixedStep() override {
        if (fixed) fixed(*this);
    }
    void onFrame() override {
        if (frame) frame(*this);
    }
    void onLateFrame() override {
        if (late) late(*this);
    }
    void onContact(const Contact& c) override {
        if (journal) {
            contactPhases.push_back(journal->lastPhase);
            journal->lines.push_back("contact:" + (c.zone ? c.zone->name() : std::string("?")));
        }
        if (contact) contact(*this, c);
    }
};

class PhysicsWorld {
  public:
    PhysicsWorld() {
        world.setLogToStderr(false);
        world.trace().openInMemory();
        world.addSystem(std::make_unique<PhaseNoter>(journal));
        physics = &installPhysics(world);
    }

    Entity& ground(float height = 0.0f) {
        Entity& e = world.create("Ground");
        e.setPosition({0.0f, height, 0.0f});
        e.add<GroundPlane>();
        return e;
    }
    Entity& box(const std::string& name, const glm::vec3& centre, const glm::vec3& size,
                Entity* parent = nullptr) {
        // Built inactive, so the collider is made with its size when the object wakes.
        Entity& e = world.create(name, parent);
        e.setActive(false);
        e.setPosition(centre);
        e.add<SolidBox>().size = size;
        e.setActive(true);
        return e;
    }
    // A zone across the lane along +z: 6 wide, 3 tall, `depth` deep, centred on z.
    Entity& gate(const std::string& name, float z, float depth = 0.5f,
                 const std::string& tag = "Untagged") {
        Entity& e = world.create(name);
        e.setActive(false);
        e.setTag(tag);
        e.setPosition({0.0f, 1.5f, z});
        e.add<TriggerZone>().size = {6.0f, 3.0f, depth};
        e.setActive(true);
        return e;
    }
    // The rider: a default capsule (feet at the object's position) and a Script noting contacts.
    Entity& rider(const glm::vec3& feet = {0.0f, 0.0f, 0.0f}) {
        Entity& e = world.create("Rider");
        e.setPosition(feet);
        e.add<CapsuleBody>();
        e.add<Script>().journal = &journal;
        return e;
    }

    void frames(int count, double seconds = 0.02) {
        for (int i = 0; i < count; ++i)
            world.runFrame(seconds);
    }

    // Every `contact` trace event as "object|tag".
    std::vector<std::string> contactEvents() {
        std::vector<std::string> out;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == "contact") {
                out.push_back(line.value("object", "") + "|" + line.value("tag", ""));
            }
        }
        return out;
    }

    Journal journal;
    World world;
    PhysicsSystem* physics = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace cr::test
