#pragma once
// Replays the stored ghost of this level and horse ("GhostRider"): a see-through horse that
// rides the best clear round's path in step with the ride's clock, playing its clips. The object
// it sits on has no collider, so it touches no trigger zone, blocks nothing and counts nothing;
// its visual (Body) is off unless a ghost was loaded for this course and the Setting.Ghost
// preference is not 0 (missing means on).
//
// Scene fields: Body, the ghost's skinned visual: the horse model, drawn see-through by its
// colour's alpha (the renderer's transparent pass: after the opaque things, depth tested, no
// depth write, no shadow).
#include <optional>

#include "level/ride_clock.h"
#include "platform/core/entity.h"
#include "platform/render/skinned_mesh_visual.h"
#include "state/ghost_file.h"

namespace game {

class GhostRider : public cr::Component {
  public:
    cr::Ref<cr::SkinnedMeshVisual> Body;

    // True while a ghost for this course was loaded.
    bool hasGhost() const { return _ghost.has_value(); }

  protected:
    void onBegin() override;
    void onLateFrame() override;

  private:
    bool wanted() const;

    std::optional<GhostRecording> _ghost;
    RideClock _clock;
};

}  // namespace game
