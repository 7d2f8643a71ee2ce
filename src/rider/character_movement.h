#pragma once
// Turns the on-screen joystick into motion of the ridden animal: walks it forward and back,
// sidesteps and turns it, keeps a light downward push on it, and picks the gait clip from how far
// the stick is pushed forward.
#include <array>
#include <glm/vec3.hpp>
#include <string>

#include "platform/core/entity.h"
#include "platform/physics/capsule_body.h"

namespace game {

class CharacterMovement : public cr::Component {
  public:
    std::array<std::string, 6> AnimationClipsIdle;
    std::array<std::string, 3> AnimationClipsWalk;
    int animIndex = 3;
    cr::Ref<cr::Entity> Player;  // the object whose clip player shows the gait
    float walkSpeed = 10.0f;
    glm::vec3 moveDirection{0.0f};
    float gravity = 20.0f;
    cr::Ref<cr::CapsuleBody> myCharacterController;
    float rotSpeed = 1.0f;

    void RunIdleAnim();
    void RunWalkAnim(int animIndexX);

    static constexpr const char* kStickName = "CharacterMove";
    // The gait for a forward push v: -1 for the idle clip, otherwise the AnimationClipsWalk index.
    static int gaitFor(float v);

  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    void playOnPlayer(const std::string& clip);
};

}  // namespace game
