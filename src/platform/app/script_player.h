#pragma once
// Replays an input script through the controls layer, at the start of each frame.
#include <functional>
#include <string>

#include "platform/app/input_script.h"
#include "platform/core/world_system.h"

namespace cr {

class ScriptPlayer : public WorldSystem {
  public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}

    // Clicks the button whose object is named `object`; false with a reason when it cannot.
    // The user interface installs it; without one a click fails the run.
    std::function<bool(World&, const std::string& object, std::string& whyNot)> click;

    void frameStarted(World& world) override;
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    bool finished() const { return next_ >= script_.commands.size(); }
    // At the end of the run: logs a warning, once per name, for every button, key or stick the
    // script fed that nothing in the run read or registered (a typo does nothing otherwise).
    // Returns how many names were reported.
    int reportUnusedInputs(World& world) const;

  private:
    InputScript script_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace cr
