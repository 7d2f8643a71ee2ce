#pragma once
// The main menu: a random background, the play button, the two store links, and an interstitial
// one second after the menu is shown.
#include <string>
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/entity.h"
#include "platform/core/routine.h"
#include "platform/ui/picture.h"

namespace game {

class MainMenuClickListeners : public cr::Component {
  public:
    cr::Ref<cr::Entity> Loading;
    std::string LoadLevelName;
    std::vector<cr::AssetRef<cr::SpriteAsset>> Sprites;
    cr::Ref<cr::Picture> BackgroundImage;

    // The two store links: fixed settings of the build.
    static constexpr const char* kRateUsLink =
        "https://play.google.com/store/apps/details?id=com.clearround.showjumping";
    static constexpr const char* kMoreAppsLink =
        "https://play.google.com/store/apps/developer?id=Clearround+Games";

    void RateUsPressed();
    void MoreAppsPressed();
    void PlayPressed();

  protected:
    void onBegin() override;

  private:
    cr::Routine ShowAdEnumerator();
};

}  // namespace game
