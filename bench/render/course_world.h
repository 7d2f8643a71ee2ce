/*
 * Populates a World with entities whose components do the drawing and animation, in place of
 * direct renderer calls. buildCourseWorld is called once and creates the light, scenery, horses
 * and camera, with nearly all visible pieces going through one helper that also counts them. It
 * returns a CourseWorld, which moveCourseWorld then takes with the current time to place the
 * horses and camera. Run the move before the first frame too, because building leaves them at
 * their default positions.
 */
#pragma once
// A course-sized scene built from components, the way scene files build the game's play scene:
// a field, 75 jumps (two wings and two poles each) on three loops, cones, trees and fence posts
// - all static visuals casting blob shadows - plus two horses with riders whose ClipPlayers run
// the shipped horse clips, a light and a camera that follows the horses round the inner loop.
#include <cmath>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/anim/clip_player.h"
#include "platform/core/world.h"
#include "platform/render/mesh_visual.h"
#include "platform/render/scene_light.h"
#include "platform/render/view_camera.h"

namespace cr::bench {

// The pointers refer to entities created in the World and do not own them, so this must not be
// used after that World is gone or the entities are destroyed.
struct CourseWorld {
    Entity* camera = nullptr;
    std::vector<Entity*> horses;
    // After buildCourseWorld these hold 561 static visuals (1 field, 300 jump parts, 60 cones, 80
    // tree parts, 120 posts) and 20 dynamic ones, 10 for each horse.
    int staticObjects = 0;
    int dynamicObjects = 0;
};

inline MeshVisual& addVisual(Entity& e, const char* mesh, glm::vec4 colour, bool isStatic) {
    MeshVisual& v = e.add<MeshVisual>();
    v.mesh.name = mesh;
    v.material.name = "solid";
    v.color = colour;
    v.isStatic = isStatic;
    v.castShadow = true;
    return v;
}

// Position, scale and angles are relative to the parent, with the angles in degrees. The field
// passes a null parent because it belongs to no group.
inline Entity& part(World& w, CourseWorld& c, const std::string& name, Entity* parent,
                    const char* mesh, glm::vec4 colour, glm::vec3 at, glm::vec3 scale,
                    bool isStatic = true, glm::vec3 euler = {0, 0, 0}) {
    Entity& e = w.create(name, parent);
    e.setLocalPosition(at);
    e.setLocalScale(scale);
    e.setLocalEulerAngles(euler);
    addVisual(e, mesh, colour, isStatic);
    // The conditional selects one of the two counters itself, not a copy, so the increment lands
    // in the struct. Visuals added without this helper are not counted.
    ++(isStatic ? c.staticObjects : c.dynamicObjects);
    return e;
}

// The rig the horse clips pose: Body with Neck/Head, four legs, Tail and Rider.
inline Entity& horse(World& w, CourseWorld& c, const std::string& name, glm::vec4 coat) {
    const glm::vec4 mane{0.12f, 0.08f, 0.06f, 1};
    Entity& root = w.create(name);
    ClipPlayer& clips = root.add<ClipPlayer>();
    clips.clips.name = "horse";
    clips.autoPlay = "Run";
    // Joints such as this one carry no mesh and keep their default scale; the visible shape is a
    // scaled child. Scaling a joint directly would also stretch everything below it, for example
    // the head under the neck.
    Entity& body = w.create("Body", &root);
    body.setLocalPosition({0, 1.4f, 0});
    part(w, c, "Torso", &body, "capsule", coat, {0, 0, 0}, {0.8f, 1.1f, 0.8f}, false, {90, 0, 0});
    Entity& neck = w.create("Neck", &body);
    neck.setLocalPosition({0, 0.25f, 0.85f});
    part(w, c, "Shape", &neck, "box", coat, {0, 0.38f, 0.14f}, {0.32f, 0.9f, 0.34f}, false,
         {-28, 0, 0});
    Entity& head = w.create("Head", &neck);
    head.setLocalPosition({0, 0.8f, 0.38f});
    part(w, c, "Shape", &head, "box", coat, {0, 0, 0.22f}, {0.28f, 0.32f, 0.72f}, false,
         {20, 0, 0});
    const char* legs[] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    for (int i = 0; i < 4; ++i) {
        Entity& leg = w.create(legs[i], &body);
        // The index has to match the order of the names: odd ones go to +x, and the first two to
        // the front at +z. So index 1, LegFR, lands at 0.26, -0.35, 0.62.
        leg.setLocalPosition({i % 2 ? 0.26f : -0.26f, -0.35f, i < 2 ? 0.62f : -0.62f});
        // The shape hangs below the joint, so turning the leg swings it from the hip. The hoof
        // ends at 1.4 - 0.35 - 1.0 = 0.05, just above the ground.
        part(w, c, "Shape", &leg, "box", coat, {0, -0.5f, 0}, {0.16f, 1.0f, 0.18f}, false);
    }
    Entity& tail = w.create("Tail", &body);
    tail.setLocalPosition({0, 0.2f, -1.0f});
    part(w, c, "Shape", &tail, "box", mane, {0, -0.4f, -0.12f}, {0.12f, 0.85f, 0.12f}, false,
         {20, 0, 0});
    // A child of the body, so the rider follows whatever motion the clip gives it.
    Entity& rider = w.create("Rider", &body);
    rider.setLocalPosition({0, 0.45f, 0.1f});
    part(w, c, "Jacket", &rider, "box", {0.12f, 0.14f, 0.35f, 1}, {0, 0.4f, 0},
         {0.42f, 0.65f, 0.28f}, false);
    part(w, c, "Helmet", &rider, "sphere", {0.08f, 0.08f, 0.1f, 1}, {0, 0.98f, 0},
         {0.3f, 0.2f, 0.32f}, false);
    return root;
}

inline CourseWorld buildCourseWorld(World& w) {
    CourseWorld c;
    SceneLight& light = w.create("Light").add<SceneLight>();
    light.direction = {-0.4f, -1.0f, 0.5f};
    w.skyMaterial() = "day_clear";
    Entity& field =
        part(w, c, "Grass", nullptr, "plane", {0.36f, 0.58f, 0.25f, 1}, {0, 0, 0}, {260, 1, 180});
    // The helper turns shadow casting on for each visual, so the field has to be switched off
    // afterwards.
    field.component<MeshVisual>()->castShadow = false;

    const glm::vec4 colours[] = {{0.9f, 0.1f, 0.1f, 1},
                                 {0.1f, 0.3f, 0.9f, 1},
                                 {0.95f, 0.95f, 0.95f, 1},
                                 {0.1f, 0.6f, 0.2f, 1},
                                 {0.95f, 0.8f, 0.1f, 1}};
    const glm::vec4 white{0.95f, 0.95f, 0.95f, 1};
    // Left at its default transform, so the local positions of the cones, trees and posts below
    // are also their world positions.
    Entity& course = w.create("Course");
    for (int j = 0; j < 75; ++j) {
        const float t = float(j) / 25.0f * 6.2831853f;
        // Whole-number division picks the loop. Jump 30 is on the second, with radius 52 and an
        // angle 72 degrees past a full turn, which puts it near x 20.9, z 49.5.
        const float radius = 30.0f + float(j / 25) * 22.0f;
        Entity& jump = w.create("Jump" + std::to_string(j), &course);
        jump.setPosition({std::cos(t) * radius * 1.3f, 0, std::sin(t) * radius});
        jump.setEulerAngles({0, glm::degrees(t), 0});
        part(w, c, "WingL", &jump, "box", white, {-2.4f, 0.8f, 0}, {0.3f, 1.6f, 0.3f});
        part(w, c, "WingR", &jump, "box", white, {2.4f, 0.8f, 0}, {0.3f, 1.6f, 0.3f});
        // At 4.6 long the pole reaches 2.3 to each side, slightly into the wings, whose inner
        // faces are at 2.25.
        part(w, c, "PoleTop", &jump, "box", colours[j % 5], {0, 1.0f, 0}, {4.6f, 0.14f, 0.14f});
        // Shifting the index by 2 of 5 ensures that the two poles of a jump never share a colour.
        part(w, c, "PoleLow", &jump, "box", colours[(j + 2) % 5], {0, 0.55f, 0},
             {4.6f, 0.14f, 0.14f});
    }
    for (int k = 0; k < 60; ++k) {
        const float t = float(k) / 60.0f * 6.2831853f;
        part(w, c, "Cone" + std::to_string(k), &course, "cone", {1, 0.45f, 0.05f, 1},
             {std::cos(t) * 20, 0.3f, std::sin(t) * 14}, {0.4f, 0.6f, 0.4f});
    }
    for (int k = 0; k < 40; ++k) {
        const float t = float(k) / 40.0f * 6.2831853f;
        const glm::vec3 at(std::cos(t) * 115, 0, std::sin(t) * 80);
        part(w, c, "Trunk" + std::to_string(k), &course, "cylinder", {0.42f, 0.3f, 0.2f, 1},
             at + glm::vec3(0, 3, 0), {0.5f, 6, 0.5f});
        part(w, c, "Crown" + std::to_string(k), &course, "sphere", {0.2f, 0.45f, 0.18f, 1},
             at + glm::vec3(0, 7.2f, 0), {3.2f, 3.0f, 3.2f});
    }
    for (int k = 0; k < 120; ++k) {
        const float t = float(k) / 120.0f * 6.2831853f;
        part(w, c, "Post" + std::to_string(k), &course, "box", white,
             {std::cos(t) * 100, 0.6f, std::sin(t) * 68}, {0.15f, 1.2f, 0.15f});
    }
    // The order matters to moveCourseWorld: the first horse takes the lead position and the second
    // is offset from it.
    c.horses.push_back(&horse(w, c, "Horse1", {0.45f, 0.26f, 0.13f, 1}));
    c.horses.push_back(&horse(w, c, "Horse2", {0.78f, 0.78f, 0.76f, 1}));
    c.camera = &w.create("Camera");
    ViewCamera& camera = c.camera->add<ViewCamera>();
    camera.fieldOfView = 55;
    camera.farClip = 900;
    return c;
}

// Moves the horses round the inner loop and the camera behind them, as riding does.
inline void moveCourseWorld(CourseWorld& c, float time) {
    const float a = time * 0.2f;
    const glm::vec3 lead(std::cos(a) * 39, 0, std::sin(a) * 30);
    // The derivative of the lead position with respect to the angle, so it points along the
    // direction of travel. Its length varies between 30 and 39 and is never zero, which keeps the
    // normalize below well defined.
    const glm::vec3 heading(-std::sin(a) * 39, 0, std::cos(a) * 30);
    for (std::size_t h = 0; h < c.horses.size(); ++h) {
        c.horses[h]->setPosition(lead + glm::vec3(float(h) * 4, 0, float(h) * -3));
        // The position must be set first, since the target is worked out from the horse's new
        // place.
        c.horses[h]->lookAt(c.horses[h]->position() + heading);
    }
    // Nine units behind the lead horse along its path and 3.5 up. At time 0 the lead is at (39, 0,
    // 0) heading along +z, so the camera sits at (39, 3.5, -9).
    c.camera->setPosition(lead - glm::normalize(heading) * 9.0f + glm::vec3(0, 3.5f, 0));
    c.camera->lookAt(lead + glm::vec3(0, 1.5f, 0));
}

}  // namespace cr::bench
