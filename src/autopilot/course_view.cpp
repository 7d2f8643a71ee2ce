/*
 * Turns the scene's named objects into the flat picture the autopilot rides by: ground positions,
 * headings and a list of gates. The course is read in steps, from the shown horse to the shown
 * course, its numbered fences and its finish, and a missing piece yields no course at all. The
 * small lookups for shown objects and label texts also serve the autopilot's buttons and result
 * panels.
 */
#include "autopilot/course_view.h"

#include <charconv>
#include <string_view>

#include <glm/geometric.hpp>

#include "platform/ui/label.h"

namespace autopilot {

namespace {

// N of a name "<prefix>N"; nothing for any other name.
std::optional<int> numberAfter(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    // The name starts with the whole prefix here, so this substr cannot run past its end.
    // "Course12" leaves "12"; "Course" and "Course3b" are refused below.
    const std::string_view digits = name.substr(prefix.size());
    int n = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return n;
}

// World x and z become x and y of the plane, so a heading of 0 degrees points along +z and 90
// along +x.
glm::vec2 ground(glm::vec3 v) {
    return {v.x, v.z};
}

Gate gateOf(const cr::Entity& object) {
    return {ground(object.position()), glm::normalize(ground(object.forward()))};
}

}  // namespace

Pose poseOf(const cr::Entity& horse) {
    return {ground(horse.position()), headingOf(ground(horse.forward()))};
}

cr::Entity* shown(const cr::World& world, const std::string& name) {
    cr::Entity* e = world.findByName(name);
    return e && e->activeInHierarchy() ? e : nullptr;
}

std::string labelText(const cr::Entity& parent, const std::string& child) {
    const cr::Entity* e = parent.findChild(child);
    const cr::Label* label = e ? e->component<cr::Label>() : nullptr;
    return label ? label->text() : std::string();
}

std::optional<CourseView> lookAtCourse(const cr::World& world) {
    CourseView view;
    for (int k = 1; k <= 2; ++k) {
        if (cr::Entity* horse = shown(world, "Horse" + std::to_string(k))) {
            view.horse = horse;
            view.animal = k;
        }
    }
    const cr::Entity* courses = world.findByName("Courses");
    if (!view.horse || !courses) return std::nullopt;
    const cr::Entity* course = nullptr;
    for (std::size_t i = 0; i < courses->childCount(); ++i) {
        const cr::Entity* c = courses->child(i);
        const auto n = numberAfter(c->name(), "Course");
        if (n && c->activeInHierarchy()) {
            course = c;
            view.level = *n;
        }
    }
    if (!course) return std::nullopt;

    // Fences by their number, whatever their order in the scene.
    std::vector<const cr::Entity*> fences;
    for (std::size_t i = 0; i < course->childCount(); ++i) {
        const cr::Entity* c = course->child(i);
        const auto n = numberAfter(c->name(), "Jump");
        if (!n || *n < 1) continue;
        // Grows with null entries: if Jump3 comes first, the list gets three places and the fence
        // goes into the last. Places still null after the loop are gaps in the numbering.
        if (fences.size() < static_cast<std::size_t>(*n))
            fences.resize(static_cast<std::size_t>(*n));
        fences[static_cast<std::size_t>(*n - 1)] = c;
    }
    for (const cr::Entity* fence : fences) {
        if (!fence) return std::nullopt;  // a gap in the numbers: not a course to ride
        view.gates.push_back(gateOf(*fence));
    }
    // Counted before the finish is added, so gates ends up one longer than fences and this number
    // is also the finish's index.
    view.fences = static_cast<int>(view.gates.size());
    const cr::Entity* finish = course->findChild("Finish");
    if (!finish) return std::nullopt;
    // The finish line is crossed either way; ride it on from the last fence.
    Gate line = gateOf(*finish);
    const glm::vec2 from =
        view.gates.empty() ? poseOf(*view.horse).position : view.gates.back().centre;
    // A negative product means the finish faces back toward the rider. From (0, 100) to a finish
    // at (0, 110) facing (0, -1) it is -10, so the direction becomes (0, 1).
    if (glm::dot(line.centre - from, line.direction) < 0.0f) line.direction = -line.direction;
    view.gates.push_back(line);
    return view;
}

}  // namespace autopilot
