#pragma once
// Weak references to scene objects and components.
//
// A Ref never owns what it names. It stores the world it belongs to, a slot number and the
// generation of that slot; each use resolves it again, so a Ref to something that has been
// destroyed (or to a world that is gone) reads as empty instead of dangling.
#include <cstdint>

namespace cr {

class World;
class Entity;
class Component;

namespace detail {
Entity* resolveEntity(std::uint32_t world, std::uint32_t slot, std::uint32_t generation);
Component* resolveComponent(std::uint32_t world, std::uint32_t slot, std::uint32_t generation);
}  // namespace detail

struct SlotId {
    std::uint32_t world = 0;  // 0: empty
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const SlotId&, const SlotId&) = default;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target);  // NOLINT(google-explicit-constructor): a live target converts naturally
    explicit Ref(SlotId id) : id_(id) {}

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() { id_ = {}; }
    SlotId id() const { return id_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

  private:
    SlotId id_;
};

}  // namespace cr
