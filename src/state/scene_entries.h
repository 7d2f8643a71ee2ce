#pragma once
// Safe indexing into the per-animal and per-level arrays that scenes fill. A stored progress value
// out of 1..10, or a short array in a scene, must never make the game read past an array: such an
// entry reads as empty and is logged once per array.
#include <string>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace game {

template <class T>
T* entryAt(const std::vector<cr::Ref<T>>& array, int index, cr::World& world, const char* what) {
    if (index >= 0 && static_cast<std::size_t>(index) < array.size())
        return array[static_cast<std::size_t>(index)].get();
    static std::vector<std::string> reported;
    const std::string key = std::string(what) + "#" + std::to_string(index);
    bool seen = false;
    for (const auto& r : reported)
        seen = seen || r == key;
    if (!seen) {
        reported.push_back(key);
        world.log("warning: " + std::string(what) + " has no entry " + std::to_string(index) +
                  " (it holds " + std::to_string(array.size()) + "); skipped");
    }
    return nullptr;
}

}  // namespace game
