#pragma once
// The root of a user-interface tree ("Canvas"): drawn over the 3D view, its rectangle is the whole
// screen, and it chooses how reference pixels scale to the screen for everything under it.
// ScreenRects with no Canvas above them are laid out with the default (Fit).
#include "platform/core/component.h"
#include "platform/ui/ui_layout.h"

namespace cr {

class Canvas : public Component {
  public:
    UiScaleMode scaleMode = UiScaleMode::Fit;

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
