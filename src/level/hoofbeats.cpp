#include "level/hoofbeats.h"

#include <array>

#include "platform/anim/clip_player.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/physics/capsule_body.h"

namespace game {

namespace {
const cr::ComponentDeclaration<Hoofbeats> kDeclaration("Hoofbeats", [](auto& d) {
    d.field("Footfall", &Hoofbeats::Footfall);
    d.field("Landing", &Hoofbeats::Landing);
    d.expect("sits beside the ClipPlayer whose gait it follows",
             [](const Hoofbeats& h) { return h.entity().component<cr::ClipPlayer>() != nullptr; });
});

// Walk: left hind, left fore, right hind, right fore, evenly spaced.
constexpr std::array<float, 4> kWalk{0.0f, 0.25f, 0.5f, 0.75f};
// Canter: the outside hind, the diagonal pair together, the leading fore, then all four in the
// air for the rest of the stride. The beats are where the "Run" clip puts those hooves down
// (tools/content/make_horses.py: 0, 0.13 and 0.15, 0.3), so what is heard is what is seen.
constexpr std::array<float, 3> kCanter{0.0f, 0.14f, 0.3f};
constexpr float kWalkLoudness = 0.55f;  // of the footfall source's own volume
}  // namespace

std::span<const float> Hoofbeats::beatsOf(const std::string& clip) {
    if (clip == "Walk") return kWalk;
    if (clip == "Run") return kCanter;
    return {};
}

int Hoofbeats::beatsBetween(std::span<const float> beats, float from, float to) {
    int n = 0;
    for (float beat : beats) {
        const bool passed = to >= from ? (beat > from && beat <= to) : (beat > from || beat <= to);
        if (passed) ++n;
    }
    return n;
}

void Hoofbeats::onBegin() {
    if (cr::SoundSource* footfall = Footfall.get()) baseVolume_ = footfall->volume;
}

void Hoofbeats::onFrame() {
    stepFootfalls();
    stepLanding();
}

void Hoofbeats::stepFootfalls() {
    const cr::ClipPlayer* clips = entity().component<cr::ClipPlayer>();
    if (clips == nullptr) return;
    const std::string& clip = clips->currentClip();
    const float length = clips->clipLength(clip);
    if (clip != clip_) {  // a new gait starts at its own beginning
        clip_ = clip;
        phase_ = -1.0f;
    }
    if (!(length > 0.0f)) return;
    const float phase = clips->clipTime() / length;
    const std::span<const float> beats = beatsOf(clip);
    const int due =
        phase_ < 0.0f ? beatsBetween(beats, -1.0f, phase) : beatsBetween(beats, phase_, phase);
    phase_ = phase;
    if (due == 0) return;
    footfalls_ += due;
    if (cr::SoundSource* footfall = Footfall.get()) {
        footfall->volume = baseVolume_ * (clip == "Walk" ? kWalkLoudness : 1.0f);
        footfall->play();  // beats closer than a frame sound as one
    }
}

void Hoofbeats::stepLanding() {
    const cr::CapsuleBody* body = entity().component<cr::CapsuleBody>();
    if (body == nullptr || !body->isLive()) {
        airborne_ = 0.0;
        return;
    }
    if (!body->isGrounded()) {
        airborne_ += world().clock().frameTime();
        return;
    }
    if (airborne_ >= kMinFlight) {
        cr::playIfSet(Landing);
    }
    airborne_ = 0.0;
}

}  // namespace game
