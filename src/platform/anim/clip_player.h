#pragma once
// Named animation clips on an object ("ClipPlayer"): plays one clip at a time on the object's
// child transforms and on the bones of skinned visuals below it, cross-fading for kFadeSeconds
// when a clip replaces another.
//
// Scene fields: clips (an animation asset: a clip set), autoPlay (a clip name or empty).
//
// The clip set is read the first time it is needed. autoPlay starts when the component begins,
// unless a clip is playing by then. The animation system (animation_system.h) moves the clip on
// by the game time of each frame and writes its pose onto the children its tracks name (paths
// below this object; a part that is missing is skipped). A path that runs out of children names
// a bone of a BonePoseTarget on the last object reached ("Body/Neck": bone "Neck" of the skinned
// visual on child "Body"). A clip started in a frame shows its first pose in that frame.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_player.h"
#include "platform/core/asset_ref.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace cr {

class ClipPlayer : public Component {
  public:
    // Short enough that a jump still starts on the button, long enough that no gait change snaps.
    static constexpr float kFadeSeconds = 0.15f;

    AssetRef<AnimationAsset> clips;
    std::string autoPlay;

    // Starts the named clip; the clip already playing keeps running rather than restarting.
    // Starting a clip that was not playing writes a `clip` trace event. An unknown name plays
    // nothing (and is logged once).
    void play(std::string_view name);
    // The clip's length in seconds; 0 for an unknown clip.
    float clipLength(std::string_view name) const;
    const std::string& currentClip() const;

    // Seconds into the current clip (wrapped for a loop, clamped for a hold clip).
    float clipTime() const { return player_.time(); }
    // Moves the current clip on by `seconds` (a clip started since the last step stays at its
    // start this once) and poses the children. The animation system calls it once a frame.
    void step(float seconds);

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onBegin() override;

  private:
    // Loads the clip set when `clips` names another one than was loaded.
    void load() const;
    void applyPose();
    // What a track poses: a child transform, or a bone of a component.
    struct Target {
        Ref<Entity> part;
        Ref<Component> boneOwner;
        int bone = -1;
    };
    Target findTarget(const std::string& path) const;

    mutable AnimationPlayer player_;
    mutable std::string loadedName_;
    mutable bool loaded_ = false;
    bool fresh_ = false;
    std::set<std::string, std::less<>> warned_;
    // The current clip's track targets, resolved once per clip (a missing one is tried again).
    mutable const AnimationClip* targetsFor_ = nullptr;
    std::vector<Target> targets_;
    std::vector<TrackPose> pose_;
};

}  // namespace cr
