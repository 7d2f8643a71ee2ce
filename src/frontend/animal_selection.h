#pragma once
// The animal selection: a forward and a backward button step between the two animals while the
// camera glides to the chosen animal's viewpoint, and the chosen animal's name is shown (the
// NameLabels, one per animal in animal order; optional).
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/entity.h"
#include "platform/render/view_camera.h"

namespace game {

class AnimalSelection : public cr::Component {
  public:
    cr::Ref<cr::Entity> Forward;
    cr::Ref<cr::Entity> Backward;
    cr::Ref<cr::Entity> LoadingScreen;
    std::vector<cr::Ref<cr::Entity>> PositionGameObjects;
    std::vector<cr::AssetRef<cr::SkyAsset>> SkyboxMaterials;
    std::vector<cr::Ref<cr::Entity>> NameLabels;

    void ForwardPressed();
    void BackwardPressed();
    void LevelLoad(int levelNumber);

  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    cr::Ref<cr::ViewCamera> _mainCamera;
};

}  // namespace game
