#pragma once
// What a rider sees of the play scene, read from its objects by name: the ridden horse (the shown
// "Horse1" or "Horse2"), the shown course ("Courses/CourseN") with its fences "Jump1".."JumpM" in
// order and its "Finish", the on-screen jump button, the objective briefing and the result panels
// with their labels. Nothing here reads the game's components.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/plain_line.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace autopilot {

struct CourseView {
    int level = 0;   // N of the shown "CourseN"
    int animal = 0;  // K of the shown "HorseK"
    int fences = 0;
    std::vector<Gate> gates;  // the fences in order, then the finish
    cr::Ref<cr::Entity> horse;
};

// The ride on the screen; nothing while none is (the menus).
std::optional<CourseView> lookAtCourse(const cr::World& world);

// The horse on the ground plane.
Pose poseOf(const cr::Entity& horse);

// The object named `name` if it is shown (active with all its parents).
cr::Entity* shown(const cr::World& world, const std::string& name);

// The text of the label `child` of `parent`, or empty.
std::string labelText(const cr::Entity& parent, const std::string& child);

}  // namespace autopilot
