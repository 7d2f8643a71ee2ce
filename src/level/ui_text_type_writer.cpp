/*
 * Types the briefing by letting the label hold the progress: PlayText converts the story to UTF-16
 * once, then for each unit reads the label back, appends the unit and writes the result as UTF-8.
 * onCreated must empty the label before starting that routine, or the story would be added to the
 * old text. The two converters also settle what happens to malformed text, so the routine handles
 * only the split surrogate pair.
 */
#include "level/ui_text_type_writer.h"

#include "level/game_manager.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace game {

namespace {
const cr::ComponentDeclaration<UITextTypeWriter> kDeclaration("UITextTypeWriter", [](auto& d) {
    d.field("txt", &UITextTypeWriter::txt);
    d.field("story", &UITextTypeWriter::story);
    d.expect("txt is set", [](const UITextTypeWriter& w) { return !w.txt.empty(); });
});

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
}  // namespace

std::u16string utf16FromUtf8(const std::string& text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Stands unless a valid sequence is decoded, so a stray continuation byte or an impossible
        // lead byte yields one U+FFFD and is skipped.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // Checked before the loop, so a sequence cut off by the end of the text is not read
            // past it.
            bool ok = i + len <= text.size();
            // Keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for three
            // and 0x07 for four.
            char32_t v = c & (0x7F >> len);
            for (std::size_t k = 1; ok && k < len; ++k) {
                const auto cc = static_cast<unsigned char>(text[i + k]);
                ok = (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3F);
            }
            // A value that would have fitted in fewer bytes is rejected, as UTF-8 allows just the
            // shortest form.
            const bool overlong =
                (len == 2 && v < 0x80) || (len == 3 && v < 0x800) || (len == 4 && v < 0x10000);
            if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                // Only the lead byte is consumed, so decoding resumes at the very next one: E2 82
                // 41 becomes U+FFFD, U+FFFD, "A", and the valid letter is not lost.
                len = 1;
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose low ten bits 0x200
            // give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf8FromUtf16(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) continue;  // half a pair
            cp = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) +
                 (text[i + 1] - 0xDC00);
            // The low half was used up with the high one; without this step the loop would meet it
            // again as a lone surrogate.
            ++i;
        } else if (isLowSurrogate(text[i])) {
            continue;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void UITextTypeWriter::onCreated() {
    // Whatever the widget holds in the scene is not used.
    if (cr::Label* label = txt.get()) label->setText("");
    startRoutine(PlayText());
}

cr::Routine UITextTypeWriter::PlayText() {
    const std::u16string text = utf16FromUtf8(story);
    // The first half of a surrogate pair cannot be shown on its own; it waits here for its
    // partner, so each unit still takes its 0.08 s.
    std::u16string pending;
    for (char16_t unit : text) {
        if (cr::Label* label = txt.get()) {
            // The label never holds half a pair, since encoding drops it. For D83D DE00 the first
            // step leaves the text as it was and keeps D83D in pending; the second appends both
            // and the character appears.
            std::u16string shown = utf16FromUtf8(label->text());
            shown += pending;
            shown.push_back(unit);
            pending.clear();
            if (isHighSurrogate(unit)) pending.push_back(unit);
            label->setText(utf8FromUtf16(shown));
        }
        co_await cr::waitSeconds(kSecondsPerUnit);
    }
    co_await cr::waitSeconds(kHoldSeconds);
    if (GameManager* manager = GameManager::Instance(world())) manager->ObjectiveOkClick();
    // Kept last, so the routine touches nothing of this component after asking for its removal.
    world().destroy(*this);
}

}  // namespace game
