#pragma once
// Named animation clips on an object ("ClipPlayer"): plays one clip at a time on the object's
// child transforms, at once and without cross-fading.
//
// Scene fields: clips (an animation asset: a clip set), autoPlay (a clip name or empty).
#include <string>
#include <string_view>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class ClipPlayer : public Component {
  public:
    AssetRef<AnimationAsset> clips;
    std::string autoPlay;

    // Starts the named clip; the clip already playing keeps running rather than restarting.
    // Starting a clip that was not playing writes a `clip` trace event.
    void play(std::string_view name);
    // The clip's length in seconds; 0 for an unknown clip.
    float clipLength(std::string_view name) const;
    const std::string& currentClip() const;
};

}  // namespace cr
