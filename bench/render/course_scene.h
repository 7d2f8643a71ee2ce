/*
 * Builds a fixed outdoor scene straight on the renderer, without entities, and submits frames of
 * it. buildCourse runs once: it creates the meshes, materials and font, gathers the scenery in a
 * list and makes one static batch from it. The returned CourseScene carries the ids, so it belongs
 * with the renderer that made them. submitCourseFrame then takes that scene and a time, begins a
 * frame, and submits the scenery, two horses and an overlay. The scenery list is kept beside the
 * batch so the same content can also go out as separate draws.
 */
#pragma once
// A course-sized test scene for the renderer benchmarks: a grass field with 75 jumps of several
// parts each, cones, trees and fence posts merged into one static batch, plus two horses with
// riders drawn as dynamic objects and a small overlay.
#include <cmath>
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.h"

namespace cr::render::bench {

// Ids needed again after building. The cone, flag and ground meshes are missing here because only
// the scenery items refer to them.
struct CourseScene {
    StaticBatchId batch;
    MeshId box, pole, sphere, capsule;
    MaterialId paint, horseCoat, riderCoat;
    FontId font;
    std::vector<StaticItem> items;  // what the batch was built from
};

// Fills the image row by row, so the append order is the pixel layout. The noise is hashed from
// the coordinates instead of drawn at random, which gives the same texture on every run; the
// products may wrap, which is well defined for unsigned.
inline RgbaImage grassTexture() {
    RgbaImage image{64, 64, {}};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Mown stripes with a little hash noise.
            const unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
            // The remainder is 0 to 22, so the noise runs from -11 to 11.
            const int noise = int(h % 23) - 11;
            // Bands of 16 rows: rows 0 to 15 are darkened by 6, rows 16 to 31 lightened by 12. The
            // 64 rows hold two full pairs, so the stripe pattern continues evenly when the texture
            // repeats.
            const int stripe = (y / 16) % 2 ? 12 : -6;
            // No clamping is needed before the casts: red stays within 65 to 75, green within 123
            // to 163 and blue within 57 to 63.
            image.pixels.insert(image.pixels.end(),
                                {std::uint8_t(70 + noise / 2), std::uint8_t(140 + stripe + noise),
                                 std::uint8_t(60 + noise / 3), 255});
        }
    }
    return image;
}

// The list comes to 835 items: 1 field, 574 jump parts, 60 cones, 80 tree parts and 120 posts.
// Changing a loop count or a jump rule changes the load being measured, so earlier figures no
// longer compare.
inline CourseScene buildCourse(Renderer& r) {
    CourseScene s;
    s.box = r.createMesh(makeBox({1, 1, 1}));
    s.pole = r.createMesh(makeCylinder(0.5f, 1, 12));
    s.sphere = r.createMesh(makeSphere(0.5f, 12, 8));
    s.capsule = r.createMesh(makeCapsule(0.5f, 2, 12, 4));
    const MeshId cone = r.createMesh(makeCone(0.5f, 1, 12));
    const MeshId flag = r.createMesh(makePlane({1, 1}));
    const MeshId ground = r.createMesh(makePlane({260, 180}, 8, 40));

    Material grass;
    grass.texture = r.createTexture(grassTexture(), {});
    grass.castsShadow = false;  // the field only receives; casting it would fill the whole map
    const MaterialId grassMat = r.createMaterial(grass);
    s.paint = r.createMaterial({});
    // Flags are single flat planes seen from changing sides as the camera goes round, so their
    // material has to draw both faces.
    Material cloth;
    cloth.doubleSided = true;
    const MaterialId clothMat = r.createMaterial(cloth);
    s.horseCoat = r.createMaterial({{0.45f, 0.28f, 0.15f, 1}});
    s.riderCoat = r.createMaterial({{0.15f, 0.2f, 0.45f, 1}});

    std::vector<StaticItem> items;
    items.push_back({ground, grassMat, glm::mat4(1), glm::vec4(1)});
    // The matrices multiply so that a mesh is scaled first, then turned, then moved. Scaling
    // therefore acts along the mesh's own axes and never stretches the position.
    auto place = [](glm::vec3 at, float yaw, glm::vec3 scale) {
        glm::mat4 m = glm::translate(glm::mat4(1), at);
        m = glm::rotate(m, yaw, {0, 1, 0});
        return glm::scale(m, scale);
    };
    const glm::vec4 colours[] = {{0.9f, 0.1f, 0.1f, 1},
                                 {0.1f, 0.3f, 0.9f, 1},
                                 {0.95f, 0.95f, 0.95f, 1},
                                 {0.1f, 0.6f, 0.2f, 1},
                                 {0.95f, 0.8f, 0.1f, 1}};
    // 75 jumps on three loops around the field.
    for (int j = 0; j < 75; ++j) {
        // Each loop takes 25 jumps over one full turn. Jumps 25 and 50 come back to the angle of
        // jump 0, so the loops line up in the same directions.
        const float t = float(j) / 25.0f * 6.2831853f;
        // The integer division is intended: it yields 0, 1 or 2, giving radii of 30, 52 and 74.
        // With the 1.3 stretch along x the inner loop is an ellipse of 39 by 30, the same one the
        // horses follow in submitCourseFrame.
        const float radius = 30.0f + float(j / 25) * 22.0f;
        const glm::vec3 at(std::cos(t) * radius * 1.3f, 0, std::sin(t) * radius);
        const float yaw = t;
        const glm::mat4 frame = place(at, yaw, {1, 1, 1});
        // Places a part relative to its jump. The roll comes before the move and after the scale,
        // so a pole is lengthened along its own y axis and then laid across the jump by a quarter
        // turn.
        auto local = [&](glm::vec3 p, glm::vec3 scale, float roll = 0) {
            glm::mat4 m = glm::translate(frame, p);
            if (roll != 0) m = glm::rotate(m, roll, {0, 0, 1});
            return glm::scale(m, scale);
        };
        const glm::vec4 colour = colours[j % 5];
        // The two rules are independent and can meet: jump 10 is both, so it gets the second pair
        // of wings but a wall in place of all its poles. This happens for 4 of the 75 jumps.
        const bool oxer = j % 3 == 1, wall = j % 7 == 3;
        const float depth = oxer ? 1.2f : 0.0f;
        for (int row = 0; row < (oxer ? 2 : 1); ++row)  // wings, a second pair behind an oxer
            for (float side : {-1.8f, 1.8f})
                items.push_back({s.box, s.paint,
                                 local({side, 0.8f, float(row) * depth}, {0.25f, 1.6f, 0.6f}),
                                 glm::vec4(0.95f, 0.95f, 0.95f, 1)});
        if (wall) {
            items.push_back({s.box, s.paint, local({0, 0.55f, 0}, {3.2f, 1.1f, 0.5f}),
                             glm::vec4(0.7f, 0.3f, 0.25f, 1)});
        } else {
            for (int p = 0; p < 3; ++p)  // striped poles across the wings
                items.push_back(
                    {s.pole, s.paint,
                     local({0, 0.45f + 0.4f * float(p), 0}, {0.12f, 3.4f, 0.12f}, 1.5707963f),
                     p % 2 ? colour : glm::vec4(1)});
            // The back pole hangs at 1.25, level with the highest of the three front poles (0.45,
            // 0.85 and 1.25).
            if (oxer)
                items.push_back({s.pole, s.paint,
                                 local({0, 1.25f, depth}, {0.12f, 3.4f, 0.12f}, 1.5707963f),
                                 colour});
        }
        // The extra quarter turn stands the flat plane upright. It is multiplied on the right, so
        // it happens before the scale, and 0.35 and 0.25 become the width and height of the
        // standing flag.
        for (float side : {-1.8f, 1.8f})  // flags on the wings
            items.push_back({flag, clothMat,
                             local({side, 1.85f, 0}, {0.35f, 0.25f, 1}, 0) *
                                 glm::rotate(glm::mat4(1), 1.5707963f, {1, 0, 0}),
                             side < 0 ? glm::vec4(0.9f, 0.1f, 0.1f, 1) : glm::vec4(1)});
    }
    // Cones marking the start and finish, trees and fence posts around the arena.
    for (int c = 0; c < 60; ++c) {
        const float t = float(c) / 60.0f * 6.2831853f;
        items.push_back({cone, s.paint,
                         place({std::cos(t) * 20, 0.3f, std::sin(t) * 14}, 0, {0.4f, 0.6f, 0.4f}),
                         glm::vec4(1, 0.45f, 0.05f, 1)});
    }
    // The trees stand on an ellipse of 115 by 80, outside the 100 by 68 of the posts. A crown
    // reaches from 2.25 to 6.75 in height and so covers the top of its trunk.
    for (int k = 0; k < 40; ++k) {
        const float t = float(k) / 40.0f * 6.2831853f;
        const glm::vec3 at(std::cos(t) * 115, 0, std::sin(t) * 80);
        items.push_back({s.pole, s.paint, place(at + glm::vec3(0, 1.5f, 0), 0, {0.5f, 3, 0.5f}),
                         glm::vec4(0.4f, 0.28f, 0.15f, 1)});
        items.push_back({s.sphere, s.paint, place(at + glm::vec3(0, 4.5f, 0), 0, {4, 4.5f, 4}),
                         glm::vec4(0.2f, 0.45f, 0.18f, 1)});
    }
    for (int k = 0; k < 120; ++k) {
        const float t = float(k) / 120.0f * 6.2831853f;
        items.push_back(
            {s.box, s.paint,
             place({std::cos(t) * 100, 0.6f, std::sin(t) * 68}, -t, {0.15f, 1.2f, 0.15f}),
             glm::vec4(1)});
    }
    // The batch has to be made before the list is moved into the scene, because the move leaves
    // the local vector without dependable contents.
    s.batch = r.createStaticBatch(items);
    s.items = std::move(items);
    // Read from an absolute system path, so the machine needs the DejaVu font installed there for
    // the overlay text.
    s.font = r.loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return s;
}

// A horse and rider from primitives, facing +z at `at`.
inline void submitHorse(Renderer& r, const CourseScene& s, glm::vec3 at, float yaw) {
    const glm::mat4 base = glm::rotate(glm::translate(glm::mat4(1), at), yaw, {0, 1, 0});
    // Submits one piece as its own dynamic draw, 12 for each horse with its rider. The pitch tips
    // a mesh from its y axis towards +z, so a quarter turn lays the body capsule along the horse.
    auto part = [&](MeshId mesh, MaterialId material, glm::vec3 p, glm::vec3 scale,
                    float pitch = 0) {
        glm::mat4 m = glm::translate(base, p);
        if (pitch != 0) m = glm::rotate(m, pitch, {1, 0, 0});
        r.submit({mesh, material, glm::scale(m, scale), glm::vec4(1)});
    };
    part(s.capsule, s.horseCoat, {0, 1.5f, 0}, {0.7f, 1.1f, 0.8f}, 1.5707963f);  // body
    part(s.capsule, s.horseCoat, {0, 2.1f, 0.9f}, {0.35f, 0.45f, 0.4f}, 0.6f);   // neck
    part(s.capsule, s.horseCoat, {0, 2.5f, 1.3f}, {0.25f, 0.3f, 0.25f}, 1.3f);   // head
    for (float x : {-0.25f, 0.25f})
        for (float z : {-0.7f, 0.7f})
            part(s.pole, s.horseCoat, {x, 0.6f, z}, {0.14f, 1.2f, 0.14f});
    part(s.capsule, s.horseCoat, {0, 1.4f, -1.1f}, {0.12f, 0.4f, 0.12f}, -0.4f);  // tail
    part(s.capsule, s.riderCoat, {0, 2.45f, 0.1f}, {0.35f, 0.45f, 0.3f});         // rider
    part(s.sphere, s.paint, {0, 3.05f, 0.15f}, {0.28f, 0.28f, 0.28f});            // helmet
    for (float x : {-0.3f, 0.3f})
        part(s.pole, s.riderCoat, {x, 2.0f, 0.2f}, {0.1f, 0.7f, 0.1f}, 0.5f);
}

// Draws one horse and rider at `at`, turned by `yaw`, at `time`.
using HorseDraw = std::function<void(Renderer&, glm::vec3 at, float yaw, float time)>;

// One frame of the course with a camera following the horses. `batched` false submits every
// course item as its own dynamic draw instead of the static batch. `horse` draws the horses
// (the primitive ones when empty).
inline void submitCourseFrame(Renderer& r, const CourseScene& s, float time, bool shadowMap,
                              bool batched = true, const HorseDraw& horse = {}) {
    FrameSetup setup;
    setup.sky = *skyPreset("day_clear");
    matchLightingToSky(setup);
    // The angle grows by 0.2 radians a second, so a lap takes about 31.4 seconds. The position
    // depends on the time alone, so equal times give the same frame.
    const glm::vec3 route(std::cos(time * 0.2f) * 39, 0, std::sin(time * 0.2f) * 30);
    // The camera offset is fixed in world axes: it moves along with the horses but does not turn
    // with them, so the view direction stays constant.
    setup.camera.world = lookAtWorld(route + glm::vec3(-8, 5, -10), route + glm::vec3(0, 1.5f, 0));
    setup.camera.farClip = 600;
    setup.shadows.enabled = shadowMap;
    // The shadow area is centred on the horses and moves with them, since a radius of 35 covers
    // only part of the field.
    setup.shadows.focus = route;
    setup.shadows.radius = 35;
    setup.timeSeconds = time;
    r.beginFrame(setup);
    if (batched) {
        r.submitStatic(s.batch);
    } else {
        // Same meshes, materials, matrices and colours as the batch, but one submission for each
        // of the 835 items, so the two modes differ in how the work is handed over and not in what
        // is drawn.
        for (const StaticItem& item : s.items)
            r.submit({item.mesh, item.material, item.model, item.colour});
    }
    for (int h = 0; h < 2; ++h) {
        const glm::vec3 at = route + glm::vec3(float(h) * 4, 0, float(h) * -3);
        if (horse)
            horse(r, at, time * 0.2f, time);
        else
            submitHorse(r, s, at, time * 0.2f);
        // Submitted whether or not the shadow map is enabled, so both settings carry this cost.
        r.submitBlobShadow({at, {0.6f, 1.4f}, time * 0.2f, 0.45f});
    }
    // The dark panel goes in ahead of the two lines of text that lie on it.
    r.drawRect(
        {.position = {20, 20}, .size = {300, 90}, .colour = {0, 0, 0, 0.5f}, .cornerRadius = 12});
    r.drawText("Time 42.17  Faults 4", {40, 35}, {s.font, 28, {1, 1, 1, 1}});
    r.drawText("Clear round \u2605\u2605\u2605", {40, 70}, {s.font, 20, {1, 0.9f, 0.4f, 1}});
    r.drawRect({.position = {1100, 620},
                .size = {160, 70},
                .colour = {0.1f, 0.5f, 0.9f, 1},
                .cornerRadius = 20});
    // Centred on x 1180, the middle of the button, which starts at 1100 and is 160 wide.
    r.drawText("Jump", {1180, 640}, {s.font, 28, {1, 1, 1, 1}, TextAlign::Centre});
}

}  // namespace cr::render::bench
