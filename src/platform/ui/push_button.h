#pragma once
// A user-interface button ("PushButton"): a press and release on it, while it is interactable and
// shown, runs its scene bindings. Every change of its interactable flag writes an `interactable`
// trace event.
#include "platform/core/component.h"

namespace cr {

class PushButton : public Component {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool value);

  private:
    friend struct PushButtonAccess;
    bool interactable_ = true;
};

}  // namespace cr
