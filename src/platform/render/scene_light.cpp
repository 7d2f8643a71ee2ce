/*
 * Publishes the light's values by name as component fields and keeps the world's render system
 * told of the light: it is added when the component is enabled and removed when it is disabled.
 */
#include "platform/render/scene_light.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace cr {

namespace {
const ComponentDeclaration<SceneLight> kDeclaration("SceneLight", [](auto& d) {
    d.field("direction", &SceneLight::direction);
    d.field("color", &SceneLight::color);
    d.field("ambient", &SceneLight::ambient);
    d.field("fogColor", &SceneLight::fogColor);
    d.field("fogStart", &SceneLight::fogStart);
    d.field("fogEnd", &SceneLight::fogEnd);
    d.field("groundHeight", &SceneLight::groundHeight);
    // A zero vector has no direction to normalise. The test fails only for exact zero, so the
    // length does not matter otherwise.
    d.expect("direction is not zero",
             [](const SceneLight& l) { return l.direction != glm::vec3(0.0f); });
});
}  // namespace

void SceneLight::onEnabled() {
    if (RenderSystem* rs = world().system<RenderSystem>()) rs->addLight(*this);
}

void SceneLight::onDisabled() {
    if (RenderSystem* rs = world().system<RenderSystem>()) rs->removeLight(*this);
}

}  // namespace cr
