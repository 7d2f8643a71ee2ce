/*
 * Declares the label's fields, filters and traces text changes, and keeps the label joined to the
 * world's UiSystem while it is enabled.
 */
#include "platform/ui/label.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/utf8_text.h"

namespace cr {

// Gives the declaration below a pointer to the private text. A write through that pointer bypasses
// setText(), so it gets neither the UTF-8 check nor the trace event.
struct LabelAccess {
    static constexpr std::string Label::*text = &Label::text_;
};

namespace {
const ComponentDeclaration<Label> kDeclaration("Label", [](auto& d) {
    d.field("text", LabelAccess::text);
    d.field("font", &Label::font);
    d.field("fontSize", &Label::fontSize);
    d.field("color", &Label::color);
    d.choice("align", &Label::align, {"Left", "Centre", "Right"});
    d.expect("fontSize is positive", [](const Label& l) { return l.fontSize > 0.0f; });
});
}  // namespace

void Label::setText(std::string value) {
    // Cleaned before the comparison, so malformed input that cleans up to the current text counts
    // as no change and writes no event.
    if (!isValidUtf8(value)) value = sanitizeUtf8(value);
    if (value == text_) return;
    text_ = std::move(value);
    Trace& trace = world().trace();
    if (trace.enabled()) trace.write("text", {{"object", entity().path()}, {"value", text_}});
}

void Label::onEnabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->join(*this);
}

void Label::onDisabled() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->leave(*this);
}

void setTextIfSet(const Ref<Label>& label, std::string text) {
    if (Label* l = label.get()) l->setText(std::move(text));
}

}  // namespace cr
