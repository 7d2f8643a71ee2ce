#include "platform/ui/ui_draw.h"

#include <glm/vec3.hpp>

namespace cr {

glm::vec4 buttonColour(glm::vec4 base, ButtonLook look) {
    switch (look) {
        case ButtonLook::Normal:
            return base;
        case ButtonLook::Pressed:
            return {glm::vec3(base) * 0.7f, base.a};
        case ButtonLook::Disabled: {
            // Greyed out: the colour's brightness without its hue, dimmed and half transparent.
            const float grey = 0.299f * base.r + 0.587f * base.g + 0.114f * base.b;
            return {glm::vec3(grey * 0.6f + 0.15f), base.a * 0.5f};
        }
    }
    return base;
}

}  // namespace cr
