#pragma once
// A user-interface text ("Label"), drawn in its ScreenRect. Every change of its text writes a
// `text` trace event.
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class Label : public Component {
  public:
    const std::string& text() const { return text_; }
    void setText(std::string value);

    AssetRef<FontAsset> font;
    float fontSize = 32.0f;  // reference pixels (1280x720 screen)
    glm::vec4 color{1.0f};
    int align = 1;  // 0 left, 1 centre, 2 right

  private:
    friend struct LabelAccess;
    std::string text_;
};

}  // namespace cr
