#pragma once
// Stable handle to a collider in a CollisionWorld: a slot index plus the generation the slot had
// when the collider was made. Removing a collider bumps its slot's generation, so an old id can
// never reach whatever is later stored in the same slot.
#include <compare>
#include <cstdint>

namespace cr::physics {

struct ColliderId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a live collider

    constexpr bool valid() const { return generation != 0; }
    friend constexpr auto operator<=>(const ColliderId&, const ColliderId&) = default;
};

}  // namespace cr::physics
