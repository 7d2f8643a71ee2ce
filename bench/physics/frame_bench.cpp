// The whole frame's physics for one animal in a course-sized world of scene objects (the course
// of course_world.h as SolidBox and TriggerZone objects: 381 boxes with the ground, 300 zones):
// World::runFrame of a 1/60 s frame with the two per-frame moves the rider makes (the walk with
// its light downward push, and the jump component's own vertical speed), the motor's fixed steps
// (5 in every 6 frames), the once-a-frame collider check and the contact delivery. The two
// per-frame moves are made by stand-ins that move the body the way the game's walking and
// jumping components do, so the benchmark needs nothing but the physics and the core.
#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include "course_world.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"
#include "platform/physics/capsule_motor.h"
#include "platform/physics/loose_pole.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/solid_box.h"
#include "platform/physics/trigger_zone.h"

namespace cr::physics::bench {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const glm::vec3 kStart{0.0f, 0.05f, kLaneStart};

// The walking move: forward at walking speed in the animal's own frame, with a light downward
// push that is not accumulated.
class Walk : public Component {
  public:
    float forward = 1.0f;  // the stick's forward push
    float walkSpeed = 8.5f;
    float gravity = 20.0f;

  protected:
    void onFrame() override {
        const float dt = static_cast<float>(world().clock().frameTime());
        glm::vec3 motion = entity().directionToWorld({0.0f, 0.0f, forward}) * walkSpeed;
        motion.y -= gravity * dt;
        if (CapsuleBody* body = entity().component<CapsuleBody>()) body->move(motion * dt);
    }
};

// The jump component's move: a vertical speed of its own, never reset (the ground holds the
// animal up between jumps).
class VerticalSpeed : public Component {
  public:
    float gravity = 20.0f;

  protected:
    void onFrame() override {
        const float dt = static_cast<float>(world().clock().frameTime());
        speed_ -= gravity * dt;
        if (CapsuleBody* body = entity().component<CapsuleBody>()) body->move({0, speed_ * dt, 0});
    }

  private:
    float speed_ = 0.0f;
};

class ContactCounter : public Component {
  public:
    std::size_t count = 0;

  protected:
    void onContact(const Contact&) override { ++count; }
};

void addBoxObject(World& world, const char* name, const BoxShape& box, bool zone) {
    Entity& e = world.create(name);
    e.setActive(false);  // woken with its size set
    e.setPosition(box.centre);
    e.setRotation(box.rotation);
    if (zone) {
        e.add<TriggerZone>().size = box.halfExtents * 2.0f;
    } else {
        e.add<SolidBox>().size = box.halfExtents * 2.0f;
    }
    e.setActive(true);
}

struct CourseScene {
    World world;
    PhysicsSystem& physics = installPhysics(world);
    Entity* animal = nullptr;
    Walk* walk = nullptr;
    ContactCounter* contacts = nullptr;

    explicit CourseScene(bool withAnimal) {
        world.setLogToStderr(false);
        layCourse([&](const BoxShape& b) { addBoxObject(world, "Ground", b, false); },
                  [&](const BoxShape& b) { addBoxObject(world, "Part", b, false); },
                  [&](const BoxShape& b) { addBoxObject(world, "Zone", b, true); });
        if (!withAnimal) return;
        animal = &world.create("Animal");
        animal->setPosition(kStart);
        animal->add<CapsuleBody>();
        animal->add<CapsuleMotor>().gravity = 10.0f;
        walk = &animal->add<Walk>();
        animal->add<VerticalSpeed>();
        contacts = &animal->add<ContactCounter>();
        world.runFrame(kFrame);  // begins
    }
};

void BM_WorldFrameRide(benchmark::State& state) {
    CourseScene scene(true);
    Entity& animal = *scene.animal;
    const ContactCounter& counter = *scene.contacts;
    std::size_t laps = 0;
    std::size_t frames = 0;
    std::size_t lapFrames = 0;
    std::size_t contactsAtLapStart = counter.count;
    std::size_t lapContacts = 0;
    for (auto _ : state) {
        scene.world.runFrame(kFrame);
        ++frames;
        if (animal.position().z > kLaneEnd) {
            // Back to the start, as a level start places the animal.
            lapContacts += counter.count - contactsAtLapStart;
            lapFrames += frames;
            frames = 0;
            ++laps;
            animal.setPosition(kStart);
            contactsAtLapStart = counter.count;
        }
    }
    // Sanity figures: the lane crosses 5 zones at each of the 20 fences.
    if (laps > 0) {
        state.counters["zones_per_lap"] = static_cast<double>(lapContacts) / laps;
        state.counters["frames_per_lap"] = static_cast<double>(lapFrames) / laps;
    }
}
BENCHMARK(BM_WorldFrameRide);

void BM_WorldFrameStanding(benchmark::State& state) {
    CourseScene scene(true);
    scene.walk->forward = 0.0f;
    scene.animal->setPosition({0.0f, 0.05f, 0.0f});
    for (auto _ : state)
        scene.world.runFrame(kFrame);
}
BENCHMARK(BM_WorldFrameStanding);

// The same world without the animal: the frame's fixed cost of the course (the world's step
// passes over 681 components and the once-a-frame collider check).
void BM_WorldFrameCourseOnly(benchmark::State& state) {
    CourseScene scene(false);
    for (auto _ : state)
        scene.world.runFrame(kFrame);
}
BENCHMARK(BM_WorldFrameCourseOnly);

// The standing animal's frame with `range(0)` knocked poles falling and tumbling among the
// course's colliders: each round the poles are put back in cups 1 m up beside a fence and pushed
// off, and the frames run until they have lain still for a moment (about 3 s), so the figure is
// a frame's average over falls, bounces, rolling and rest. With 0 poles it is the same frame
// with the course at rest: no bodies at all.
void BM_WorldFrameFallingPoles(benchmark::State& state) {
    CourseScene scene(true);
    scene.walk->forward = 0.0f;
    scene.animal->setPosition({0.0f, 0.05f, 0.0f});
    const int count = static_cast<int>(state.range(0));
    std::vector<Ref<Entity>> poles;
    std::size_t rounds = 0;
    const auto knock = [&] {
        for (const Ref<Entity>& p : poles) {
            if (Entity* e = p.get()) scene.world.destroy(*e);
        }
        poles.clear();
        scene.world.runFrame(kFrame);  // the old poles' flush
        const float z = kLaneStart + 7.0f;
        for (int i = 0; i < count; ++i) {
            Entity& e = scene.world.create("Pole");
            e.setPosition({0.0f, 1.0f + 0.3f * static_cast<float>(i % 2), z + 0.5f * (i / 2)});
            e.setLocalScale({3.6f, 0.12f, 0.12f});
            LoosePole& pole = e.add<LoosePole>();
            scene.world.runFrame(kFrame);  // enabled
            pole.release({0.0f, 10.0f, 25.0f}, e.position() + glm::vec3(1.0f, 0.0f, 0.0f));
            poles.emplace_back(&e);
        }
        ++rounds;
    };
    knock();
    int frame = 0;
    for (auto _ : state) {
        scene.world.runFrame(kFrame);
        if (count > 0 && ++frame % 200 == 0) {
            state.PauseTiming();
            knock();
            state.ResumeTiming();
        }
    }
    state.counters["loose_bodies"] =
        static_cast<double>(scene.physics.collisionWorld().looseCount());
    state.counters["rounds"] = static_cast<double>(rounds);
}
BENCHMARK(BM_WorldFrameFallingPoles)->Arg(0)->Arg(4);

// The once-a-frame check of the 681 static colliders against their objects, nothing moved.
void BM_ColliderSync(benchmark::State& state) {
    CourseScene scene(false);
    for (auto _ : state)
        scene.physics.syncColliders();
    state.counters["colliders"] = static_cast<double>(scene.physics.colliderCount());
}
BENCHMARK(BM_ColliderSync);

}  // namespace
}  // namespace cr::physics::bench
