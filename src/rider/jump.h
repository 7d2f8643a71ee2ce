#pragma once
// Makes the ridden animal jump the hurdles: a jump launches it upward, plays the "Jump" clip, sets
// the character motor's jump input and holds the gait clips off until the clip has played out.
// It also keeps a vertical speed of its own and moves the controller by it every frame.
#include <glm/vec3.hpp>

#include "platform/core/entity.h"
#include "platform/core/routine.h"
#include "platform/physics/capsule_body.h"

namespace game {

class Jump : public cr::Component {
  public:
    float JumpHeight = 0.0f;  // upward speed at launch, units per second
    float Gravity = 20.0f;  // slows this component's vertical speed; handed to the motor on landing

    void JumpAnimation();

    // For tests and tools: the component's own state.
    bool isJumped() const { return _isJumped; }
    float verticalSpeed() const { return _moveDirection.y; }

  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    cr::Routine IdleAnimation();
    cr::Routine GravityRoutine();
    bool grounded() const;
    void setJumpButtonInteractable(bool value);

    bool _isJumped = false;
    cr::Ref<cr::CapsuleBody> _controller;
    cr::Ref<cr::Entity> _player;
    glm::vec3 _moveDirection{0.0f};
};

}  // namespace game
