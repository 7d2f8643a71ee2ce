#pragma once
// A user-interface text ("Label"), drawn in its ScreenRect. Every change of its text writes a
// `text` trace event.
//
// The text is UTF-8 and may hold '\n' line breaks; the block of lines is centred vertically in
// the rectangle and aligned left, centred or right in it. An empty font draws with the default
// font (DejaVuSans).
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class Label : public Component {
  public:
    const std::string& text() const { return text_; }
    // Writes a `text` event {"object", "value"} when the text differs from what it was.
    void setText(std::string value);

    AssetRef<FontAsset> font;
    float fontSize = 32.0f;  // reference pixels (1280x720 screen)
    glm::vec4 color{1.0f};
    int align = 1;  // 0 left, 1 centre, 2 right

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    friend struct LabelAccess;
    std::string text_;
};

// Sets the text of the label a field names; a field left empty (or a destroyed label) shows
// nothing.
void setTextIfSet(const Ref<Label>& label, std::string text);

}  // namespace cr
