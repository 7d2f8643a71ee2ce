#pragma once
// Saves the screen to a numbered PNG file whenever the key "k" is pressed, under the lowest number
// from the scene's counter on whose file does not exist yet.
#include "platform/core/entity.h"
#include "platform/core/routine.h"

namespace game {

class ScreenShot : public cr::Component {
  public:
    int nextNumber() const { return count; }

  protected:
    void onFrame() override;

  private:
    cr::Routine ScreenshotEncode();
    int count = 0;
};

}  // namespace game
