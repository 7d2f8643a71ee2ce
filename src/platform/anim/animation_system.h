#pragma once
// The world's animation: moves every live ClipPlayer on by the frame's game time once per frame,
// after the routines phase (so a clip started in onFrame or by a routine shows this frame) and
// before the late phase (so cameras following a part see its new pose), and writes the sampled
// poses onto the players' child transforms.
#include <filesystem>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/world_system.h"

namespace cr {

class World;
class ClipPlayer;

class AnimationSystem final : public WorldSystem {
  public:
    // ClipPlayers join while they are live (they call these).
    void add(ClipPlayer& player);
    void remove(ClipPlayer& player);
    std::size_t playerCount() const { return players_.size(); }

    void phaseEnded(World& world, FramePhase phase) override;

  private:
    std::vector<Ref<Component>> players_;  // only ClipPlayers
};

// Adds the animation system to the world (one per world: a second call does nothing) and takes
// in the ClipPlayers that are already live.
void installAnimation(World& world);

// The asset checker for the animation kind: clip sets content/anims/NAME.json in `contentDir`,
// which is also where ClipPlayers load them from.
void registerAnimationAssets(const std::filesystem::path& contentDir);

}  // namespace cr
