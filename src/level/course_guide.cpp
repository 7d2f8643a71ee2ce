#include "level/course_guide.h"

#include <cmath>
#include <string>

#include "level/game_manager.h"
#include "level/main_script.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "rider/character_movement.h"
#include "state/scene_entries.h"
#include "state/static_variables.h"

namespace game {

namespace {
const cr::ComponentDeclaration<CourseGuide> kDeclaration("CourseGuide", [](auto& d) {
    d.field("Beacon", &CourseGuide::Beacon);
    d.field("Arrow", &CourseGuide::Arrow);
    d.field("arrowDistance", &CourseGuide::arrowDistance);
    d.field("beaconBob", &CourseGuide::beaconBob);
    d.expect("Beacon and Arrow are set",
             [](const CourseGuide& g) { return !g.Beacon.empty() && !g.Arrow.empty(); });
});

// The fence (the course's direct child) that holds `zone`, or nullptr.
const cr::Entity* fenceOf(const cr::Entity* zone, const cr::Entity* course) {
    for (const cr::Entity* e = zone; e; e = e->parent()) {
        if (e->parent() == course) return e;
    }
    return nullptr;
}
}  // namespace

void CourseGuide::onBegin() {
    // The course of this level: its fences "Jump1", "Jump2", ... in riding order, then "Finish".
    GameManager* manager = GameManager::Instance(world());
    cr::Entity* course = manager ? entryAt(manager->LevelsGameObjects, StaticVariables::levelId - 1,
                                           world(), "LevelsGameObjects")
                                 : nullptr;
    if (!course) return;
    for (int n = 1;; ++n) {
        cr::Entity* fence = course->findChild("Jump" + std::to_string(n));
        if (!fence) break;
        marks_.emplace_back(fence);
    }
    if (cr::Entity* finish = course->findChild("Finish")) marks_.emplace_back(finish);
}

void CourseGuide::onContact(const cr::Contact& contact) {
    const cr::Entity* zone = contact.zone.get();
    if (!zone || marks_.empty()) return;
    const cr::Entity* first = marks_.front().get();
    const cr::Entity* fence = fenceOf(zone, first ? first->parent() : nullptr);
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        // Taking a fence, or passing it with a knock, moves the guide past it (never back).
        if (marks_[i].get() == fence && static_cast<int>(i) >= next_)
            next_ = static_cast<int>(i) + 1;
    }
}

void CourseGuide::onLateFrame() {
    clock_ += static_cast<float>(world().clock().frameTime());
    GameManager* manager = GameManager::Instance(world());
    const MainScript* clock = manager ? manager->_mainscriptObject.get() : nullptr;
    // The ride is on while the stick moves the horse and the clock has not run out.
    const auto* movement = entity().component<CharacterMovement>();
    const bool riding = movement && movement->enabled() && !(clock && clock->levelEnded());
    const cr::Entity* target = next_ < static_cast<int>(marks_.size())
                                   ? marks_[static_cast<std::size_t>(next_)].get()
                                   : nullptr;
    const bool show = riding && target;

    if (cr::Entity* beacon = Beacon.get()) {
        if (beacon->activeSelf() != show) beacon->setActive(show);
        if (show) {
            beacon->setPosition(target->position() +
                                glm::vec3(0.0f, beaconBob * std::sin(clock_ * 3.0f), 0.0f));
            beacon->setRotation(target->rotation());
        }
    }
    if (cr::Entity* arrow = Arrow.get()) {
        if (arrow->activeSelf() != show) arrow->setActive(show);
        if (show) {
            // Flat on the ground ahead of the horse, its tip toward the next fence.
            glm::vec3 ahead = entity().forward();
            ahead.y = 0.0f;
            const glm::vec3 at = entity().position() + ahead * arrowDistance;
            glm::vec3 to = target->position() - at;
            to.y = 0.0f;
            arrow->setPosition({at.x, entity().position().y + 0.05f, at.z});
            if (to.x * to.x + to.z * to.z > 1e-4f)
                arrow->setEulerAngles({0.0f, glm::degrees(std::atan2(to.x, to.z)), 0.0f});
        }
    }
}

}  // namespace game
