#pragma once
// The objective briefing's type-writer: types `story` into `txt` one 16-bit text unit every
// 0.08 s of game time, holds the whole text 1.5 s, then closes the briefing and removes itself.
#include <string>

#include "platform/core/entity.h"
#include "platform/core/routine.h"
#include "platform/ui/label.h"

namespace game {

class UITextTypeWriter : public cr::Component {
  public:
    cr::Ref<cr::Label> txt;
    std::string story;

    static constexpr double kSecondsPerUnit = 0.08;
    static constexpr double kHoldSeconds = 1.5;

  protected:
    void onCreated() override;

  private:
    cr::Routine PlayText();
};

// UTF-8 and UTF-16 conversions for text typed one 16-bit unit at a time. A lone surrogate (half a
// pair, or invalid input) never reaches UTF-8: encoding drops it, decoding turns broken bytes
// into U+FFFD.
std::u16string utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const std::u16string& text);

}  // namespace game
