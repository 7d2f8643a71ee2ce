#pragma once
// Shows the rider the way round the course: a beacon over the next fence to take (with its
// take-off strip on the ground before it) and an arrow on the ground ahead of the horse that
// points to that fence, so the next fence is found again after every turn.
//
// The next fence is the one after the last fence whose zones the horse has touched, cleared or
// knocked; after the last fence it is the finish. Once the ride has ended both markers hide.
#include <vector>

#include "platform/core/entity.h"

namespace game {

class CourseGuide : public cr::Component {
  public:
    cr::Ref<cr::Entity> Beacon;  // moved over the next fence, turned as it is
    cr::Ref<cr::Entity> Arrow;   // kept ahead of the horse, pointing at the next fence
    float arrowDistance = 3.5f;  // how far ahead of the horse the arrow lies
    float beaconBob = 0.25f;     // the beacon rises and falls by this much

    // The fence to take next: 1 for the first, the course's fence count + 1 for the finish.
    int nextFence() const { return next_ + 1; }

  protected:
    void onBegin() override;
    void onContact(const cr::Contact& contact) override;
    void onLateFrame() override;

  private:
    std::vector<cr::Ref<cr::Entity>> marks_;  // the fences in riding order, then the finish
    int next_ = 0;
    float clock_ = 0.0f;
};

}  // namespace game
