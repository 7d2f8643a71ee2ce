#pragma once
// A user-interface button ("PushButton"): a press and release on it, while it is interactable and
// shown, runs its scene bindings. Every change of its interactable flag writes an `interactable`
// trace event.
//
// Its look is the Picture or Panel on the same object, tinted by the button's state (pressed:
// darker; not interactable: greyed and faded); with neither, the button draws a plain rectangle of
// its own colour in the same way. A press on a button that is not interactable is taken (it does
// not fall through to what lies below) but does nothing.
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/component.h"
#include "platform/scene/operation_binding.h"

namespace cr {

class UiSystem;

class PushButton : public Component {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool value);

    // Run in order on every click.
    std::vector<OperationBinding> onClick;
    // The Escape key clicks this button (the scene's pause button).
    bool escapeKey = false;
    // The look when the object has no Picture or Panel of its own.
    glm::vec4 color{0.92f, 0.92f, 0.92f, 1.0f};

    // A pointer went down on it and has not been released yet.
    bool pressed() const { return pressCount_ > 0; }

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend struct PushButtonAccess;
    friend class UiSystem;
    bool interactable_ = true;
    int pressCount_ = 0;  // pointers holding it, kept by the UiSystem
};

}  // namespace cr
