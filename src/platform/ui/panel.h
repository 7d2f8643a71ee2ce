#pragma once
// A plain coloured rectangle ("Panel"), filling its ScreenRect: backgrounds, dimming layers,
// frames. It catches the pointer like any widget, so a panel over buttons covers them.
#include <glm/vec4.hpp>

#include "platform/core/component.h"

namespace cr {

class Panel : public Component {
  public:
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;  // reference pixels

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
