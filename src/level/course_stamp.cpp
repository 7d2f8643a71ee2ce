/*
 * Reduces a level's course to one 64-bit number: values are appended to a byte string in a fixed
 * order, and the string is hashed at the end. The order is level id, table row, the course's
 * colliders depth first, then the start marker, all written through one StampInput. Changing the
 * order, width or rounding of anything written changes the stamps, and rides stored under the old
 * ones stop matching.
 */
#include "level/course_stamp.h"

#include <cmath>
#include <string>

#include "level/game_manager.h"
#include "level/level_table.h"
#include "platform/physics/static_collider.h"
#include "platform/storage/check_hash.h"
#include "state/static_variables.h"

namespace game {

namespace {

// The stamp's input as bytes of fixed order and width, so it is the same on every machine.
class StampInput {
  public:
    // Lowest byte first, taken by shifts, so the machine's own byte order plays no part: 258 gives
    // 2, 1 and six zeros.
    void number(std::int64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    }
    // Millimetres: the placement's float arithmetic may differ in its last bits between builds,
    // a moved fence differs by far more.
    void length(float metres) {
        // 1.2341 and 1.2344 both give 1234. NaN and infinity count as 0, because llround has no
        // specified result for them.
        number(std::isfinite(metres) ? std::llround(metres * 1000.0f) : 0);
    }
    // The size goes first so that neighbouring texts cannot run together: "ab", "c" and "a", "bc"
    // stay different.
    void text(const std::string& s) {
        number(static_cast<std::int64_t>(s.size()));
        bytes_ += s;
    }
    void vec(const glm::vec3& v) {
        for (int axis = 0; axis < 3; ++axis)
            length(v[axis]);
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// An inactive entity leaves out its whole subtree, so the stamp depends on what is switched on
// when it is taken.
void addColliders(const cr::Entity& e, StampInput& in) {
    if (!e.activeInHierarchy()) return;
    for (const auto& c : e.components()) {
        const auto* collider = dynamic_cast<const cr::StaticCollider*>(c.get());
        if (!collider || !collider->enabled()) continue;
        const cr::ColliderPlacement p = collider->placement();
        in.number(static_cast<int>(p.kind));
        in.text(e.tag());
        in.vec(p.box.centre);
        in.vec(p.box.halfExtents);
        in.vec(p.box.rotation * glm::vec3(0, 0, 1));  // the box's heading and tilt
        in.vec(p.box.rotation * glm::vec3(0, 1, 0));
        in.length(p.height);
    }
    for (std::size_t i = 0; i < e.childCount(); ++i) {
        if (const cr::Entity* child = e.child(i)) addColliders(*child, in);
    }
}

}  // namespace

std::uint64_t courseStamp(const GameManager& manager, int levelId) {
    StampInput in;
    in.number(levelId);
    if (isPlayableLevel(levelId)) {
        const LevelRow& row = kLevelTable[static_cast<std::size_t>(levelId - 1)];
        in.number(row.hurdleTarget);
        in.length(row.timeTarget);
        in.length(row.jumpHeight.value_or(-1.0f));
    }
    // Level 0 gives -1, which the cast turns into the largest size_t, so the bounds checks below
    // reject it as well.
    const auto index = static_cast<std::size_t>(levelId - 1);
    if (index < manager.LevelsGameObjects.size()) {
        if (const cr::Entity* course = manager.LevelsGameObjects[index].get())
            addColliders(*course, in);
    }
    if (index < manager.PlayerPositionGameObjects.size()) {
        if (const cr::Entity* start = manager.PlayerPositionGameObjects[index].get()) {
            in.vec(start->position());
            in.length(start->heading());
        }
    }
    return cr::storage::checkHash(in.bytes());
}

}  // namespace game
