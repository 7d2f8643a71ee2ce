#pragma once
// A user-interface image ("Picture"): a sprite and a colour. An override sprite, when set, is shown
// in place of the sprite without changing the sprite setting itself.
//
// The image is stretched over its ScreenRect and tinted by the colour; with no sprite it is a
// plain rectangle of the colour.
#include <glm/vec4.hpp>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class Picture : public Component {
  public:
    AssetRef<SpriteAsset> sprite;
    glm::vec4 color{1.0f};
    AssetRef<SpriteAsset> overrideSprite;  // run time only

    const AssetRef<SpriteAsset>& shownSprite() const {
        return overrideSprite.empty() ? sprite : overrideSprite;
    }

  protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cr
