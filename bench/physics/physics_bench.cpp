// Cost of the collision layer in a course-sized world: one controller move of a typical riding
// step, one motor step, and Bullet's own kinematic character controller doing the same moves in
// the same world for comparison.
#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "course_world.h"
#include "platform/physics/capsule_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collision_world.h"

namespace cr::physics::bench {
namespace {

constexpr float kRideStep = 0.17f;  // forward per 0.02 s step (8.5 units/s)
constexpr float kPush = 0.024f;     // the motor's grounded push per step
constexpr float kGravity = 20.0f;

const glm::vec3 kStart{0.0f, 0.05f, kLaneStart};

// Rides along the lane, back to the start at its end.
void BM_ControllerRideStep(benchmark::State& state) {
    CollisionWorld world;
    buildCourse(world);
    CapsuleController rider({}, kStart);
    std::size_t entered = 0;
    std::size_t laps = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rider.move(world, {0.0f, -kPush, kRideStep}));
        if (rider.position().z > kLaneEnd) {
            entered += rider.takeEnteredZones().size();
            ++laps;
            rider.setPosition(kStart);
        }
    }
    // Sanity figures: the lane crosses 5 zones at each of the 20 fences.
    if (laps > 0) {
        state.counters["zones_per_lap"] = static_cast<double>(entered) / laps;
        state.counters["steps_per_lap"] = static_cast<double>(state.iterations()) / laps;
    }
}
BENCHMARK(BM_ControllerRideStep);

// Standing still on the ground, the step the game runs most between rides.
void BM_MotorStepStanding(benchmark::State& state) {
    CollisionWorld world;
    buildCourse(world);
    CapsuleController rider({}, {0.0f, 0.05f, 0.0f});
    CharacterMotor motor(kGravity);
    for (auto _ : state)
        benchmark::DoNotOptimize(motor.step(world, rider));
}
BENCHMARK(BM_MotorStepStanding);

// Jumping again and again with the input held (take-off, lift, fall, landing).
void BM_MotorStepJumping(benchmark::State& state) {
    CollisionWorld world;
    buildCourse(world);
    CapsuleController rider({}, {0.0f, 0.05f, 0.0f});
    CharacterMotor motor(kGravity, {true, 1.2f, 0.5f});
    motor.setJumpInput(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(motor.step(world, rider));
}
BENCHMARK(BM_MotorStepJumping);

// Bullet's kinematic character controller with a pair-caching ghost in the same world.
struct BulletRider {
    btCapsuleShape shape{0.5f, 1.0f};  // same capsule: radius 0.5, 2.0 tall
    btPairCachingGhostObject ghost;
    std::unique_ptr<btGhostPairCallback> pairs = std::make_unique<btGhostPairCallback>();
    std::unique_ptr<btKinematicCharacterController> controller;
    btCollisionWorld& world;

    explicit BulletRider(CollisionWorld& cw, const glm::vec3& feet) : world(cw.bullet()) {
        world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(pairs.get());
        ghost.setCollisionShape(&shape);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        warp(feet);
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter);
        controller = std::make_unique<btKinematicCharacterController>(&ghost, &shape, 0.3f,
                                                                      btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -kGravity, 0));
        controller->setMaxSlope(btRadians(45.0f));
    }
    ~BulletRider() {
        world.removeCollisionObject(&ghost);
        world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    }
    void warp(const glm::vec3& feet) {
        const btVector3 centre(feet.x, feet.y + 1.0f, feet.z);
        if (controller) {
            controller->warp(centre);
        } else {
            ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        }
    }
    float z() const { return ghost.getWorldTransform().getOrigin().z(); }
};

void BM_BulletKinematicRideStep(benchmark::State& state) {
    CollisionWorld world;
    buildCourse(world);
    BulletRider rider(world, kStart);
    rider.controller->setWalkDirection(btVector3(0, 0, kRideStep));
    std::size_t laps = 0;
    for (auto _ : state) {
        rider.controller->updateAction(&rider.world, CharacterMotor::kStep);
        if (rider.z() > kLaneEnd) {
            ++laps;
            rider.warp(kStart);
        }
    }
    // A sanity figure: it must ride the whole lane like ours does (about 1624 steps a lap).
    if (laps > 0) state.counters["steps_per_lap"] = static_cast<double>(state.iterations()) / laps;
}
BENCHMARK(BM_BulletKinematicRideStep);

void BM_BulletKinematicStanding(benchmark::State& state) {
    CollisionWorld world;
    buildCourse(world);
    BulletRider rider(world, {0.0f, 0.05f, 0.0f});
    rider.controller->setWalkDirection(btVector3(0, 0, 0));
    for (auto _ : state)
        rider.controller->updateAction(&rider.world, CharacterMotor::kStep);
}
BENCHMARK(BM_BulletKinematicStanding);

}  // namespace
}  // namespace cr::physics::bench
