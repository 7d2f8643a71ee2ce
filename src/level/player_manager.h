#pragma once
// Course judging: reads the tag of every trigger zone the ridden animal enters, counts cleared
// hurdles and faults, and ends the ride at the finish or the fault limit. Once the ride has ended,
// further contacts are ignored.
#include "platform/core/entity.h"
#include "platform/core/routine.h"

namespace game {

class PlayerManager : public cr::Component {
  public:
    static constexpr const char* kHurdleTag = "Hurdle";
    static constexpr const char* kFaultTag = "Fault";
    static constexpr const char* kFinishTag = "CompleteCheck";
    static constexpr const char* kUntagged = "Untagged";

    // True once the round has ended at the finish with no fault and every hurdle cleared.
    bool roundEndedClear() const { return _clearRound; }

  protected:
    void onBegin() override;
    void onContact(const cr::Contact& contact) override;

  private:
    void FailLevelEndSetting(cr::Entity& zone);
    void SuccessLevelEndSetting();
    void turnFollowTargetAndStartOrbit();
    cr::Routine cameraPivotChangEnumerator();
    cr::Routine animationDelayEnumerator();
    cr::Routine animationSuccesEnumerator();

    cr::Ref<cr::Entity> _obj;
    cr::Ref<cr::Entity> m_PlayerGameObject;
    // Set by the first stage of either ending; later contacts are then ignored.
    bool _rideEnded = false;
    bool _clearRound = false;
};

}  // namespace game
