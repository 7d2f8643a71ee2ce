#pragma once
// The level clock and panel switch: counts the level's time allowance down while the animal is
// ridden, shows the in-play buttons only then, writes the clock text, and fails the level when
// the allowance is used up.
#include <string>

#include "platform/core/entity.h"
#include "platform/render/view_camera.h"
#include "platform/ui/label.h"

namespace game {

class CameraRotation;

class MainScript : public cr::Component {
  public:
    cr::Ref<cr::Entity> PauseScreen;
    cr::Ref<cr::Entity> Buttons;
    cr::Ref<cr::Entity> ObjFail;
    cr::Ref<cr::Entity> ObjSuccess;
    cr::Ref<cr::Entity> Objective;
    float TargetTime = 0.0f;  // the allowance still left, seconds
    cr::Ref<cr::Label> TimeText;
    std::string Timer;  // the clock text last shown

    void ShowObjFail();
    void WaitForSuccess();

    // The clock text: minutes, ":", seconds, each with a leading zero up to 9; minutes do not
    // wrap at 60.
    static std::string ToHourseMinutesSeconds(float seconds);
    static std::string ToDualDigit(int value);

    bool levelEnded() const { return levelended; }

  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    bool halted() const;

    cr::Ref<cr::ViewCamera> _camera;
    cr::Ref<CameraRotation> m_CameraRotation;
    bool levelended = false;
};

}  // namespace game
