#pragma once
// Knocks the poles of a fence out of their cups when the ridden animal runs into them: on
// entering a fault zone, every LoosePole beside the zone (the zone's siblings, the parts of that
// fence) falls, pushed along the animal's motion and lifted a little, at the point of the pole
// nearest the animal so the struck end leads, and the poles' clatter plays.
//
// The falling poles decide nothing: faults are counted from the zones (PlayerManager), and a
// knocked fence keeps its zones where they were.
#include <glm/vec3.hpp>

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"

namespace game {

class PoleKnocker : public cr::Component {
  public:
    // Share of the animal's speed a struck pole takes on, and the lift it gets (metres a second).
    static constexpr float kCarry = 0.35f;
    static constexpr float kLift = 0.6f;

    cr::Ref<cr::SoundSource> Clatter;

  protected:
    void onBegin() override;
    void onLateFrame() override;
    void onContact(const cr::Contact& contact) override;

  private:
    // Releases the poles of `fence`; how many fell.
    int knockDown(cr::Entity& fence);

    glm::vec3 lastPosition_{0.0f};
    glm::vec3 velocity_{0.0f};  // the animal's, over the latest frame
};

}  // namespace game
