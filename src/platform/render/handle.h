#pragma once
// Typed handles for renderer resources and the slot pool that resolves them.
//
// A handle is a slot index plus the slot's generation, packed in 32 bits. Destroying a resource
// bumps the generation, so a stale handle resolves to nothing instead of to whatever reuses the
// slot. The value 0 is never issued and means "none".
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace cr::render {

template <class Tag>
struct Handle {
    std::uint32_t value = 0;
    bool valid() const { return value != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

using MeshId = Handle<struct MeshTag>;
using TextureId = Handle<struct TextureTag>;
using MaterialId = Handle<struct MaterialTag>;
using StaticBatchId = Handle<struct StaticBatchTag>;
using FontId = Handle<struct FontTag>;

template <class T, class Id>
class SlotPool {
  public:
    Id add(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        return Id{pack(index, slot.generation)};
    }

    T* get(Id id) {
        Slot* slot = find(id);
        return slot ? &*slot->value : nullptr;
    }
    const T* get(Id id) const { return const_cast<SlotPool*>(this)->get(id); }

    bool remove(Id id) {
        Slot* slot = find(id);
        if (!slot) return false;
        slot->value.reset();
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0) slot->generation = 1;
        free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
        return true;
    }

  private:
    static constexpr std::uint32_t kIndexBits = 24;
    static constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 1;
    };

    static std::uint32_t pack(std::uint32_t index, std::uint32_t generation) {
        return (generation << kIndexBits) | (index + 1);
    }

    Slot* find(Id id) {
        if (!id.valid()) return nullptr;
        std::uint32_t index = (id.value & ((1u << kIndexBits) - 1)) - 1;
        std::uint32_t generation = id.value >> kIndexBits;
        if (index >= slots_.size()) return nullptr;
        Slot& slot = slots_[index];
        if (!slot.value || slot.generation != generation) return nullptr;
        return &slot;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace cr::render
