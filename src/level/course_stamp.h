#pragma once
// The content stamp of the course being ridden: a hash of where its colliders stand and what they
// are (every fence's solid boxes and every trigger zone of the level's course, with their tags),
// of the start marker and of the level's row. A recorded ride carries the stamp of the course it
// was ridden on, so a ride from a course that has since changed is never replayed over the new
// one. Taken when the play scene begins, before any zone is retagged by the judging.
#include <cstdint>

namespace game {

class GameManager;

std::uint64_t courseStamp(const GameManager& manager, int levelId);

}  // namespace game
