#pragma once
// A component whose bones a ClipPlayer can pose (a skinned mesh visual). A clip track whose path
// ends below an object's children ("Body/Neck": no child "Neck" under "Body") names a bone of
// such a component on the last object the path reached.
#include <string_view>

#include "platform/anim/animation_clip.h"

namespace cr {

class BonePoseTarget {
  public:
    // The index of the bone named `name`, or -1.
    virtual int boneIndex(std::string_view name) const = 0;
    // Sets the parts of the bone's pose that `pose` holds (position, rotation or both).
    virtual void setBonePose(int bone, const TrackPose& pose) = 0;

  protected:
    ~BonePoseTarget() = default;
};

}  // namespace cr
