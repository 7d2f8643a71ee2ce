/*
 * Keeps scenes in the order they were added and searches them linearly, so the first of any
 * duplicates wins.
 */
#include "platform/core/scene_list.h"

namespace cr {

void SceneList::add(SceneDef def) {
    scenes_.push_back(std::move(def));
}

const SceneDef* SceneList::byName(std::string_view name) const {
    for (const auto& s : scenes_) {
        // Points into scenes_, so a later add can invalidate it.
        if (s.name == name) return &s;
    }
    return nullptr;
}

const SceneDef* SceneList::byIndex(int buildIndex) const {
    for (const auto& s : scenes_) {
        if (s.buildIndex == buildIndex) return &s;
    }
    return nullptr;
}

}  // namespace cr
