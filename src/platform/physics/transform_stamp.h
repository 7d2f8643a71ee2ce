#pragma once
// A record of an object's local transform and those of its ancestors, to tell cheaply whether
// the object's world transform may have changed since: comparing the chain of local values is a
// handful of float compares per level, where working the world transform out again costs matrix
// products. Any change up the chain (a moved parent, a new parent) reads as a change.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/ref.h"

namespace cr {

class Entity;

class TransformStamp {
  public:
    void record(const Entity& entity);
    bool matches(const Entity& entity) const;
    void clear() { chain_.clear(); }

  private:
    struct Link {
        SlotId object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<Link> chain_;  // the object first, then its parent, up to the root
};

}  // namespace cr
