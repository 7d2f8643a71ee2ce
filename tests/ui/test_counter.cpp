/*
 * Registers ClickCounter as "UiTestCounter" during static initialization, so bindings and scene
 * text can look up its operations.
 */
#include "platform/core/component_type.h"
#include "ui_test_support.h"

namespace cr::test {
namespace {
const ComponentDeclaration<ClickCounter> kDeclaration("UiTestCounter", [](auto& d) {
    d.operation("Count", &ClickCounter::Count);
    d.operation("Remember", &ClickCounter::Remember);
});
}  // namespace
}  // namespace cr::test
