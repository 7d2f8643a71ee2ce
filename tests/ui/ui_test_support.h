#pragma once
// Shared set-up for the user-interface tests: a world with the UI system and no renderer (a
// virtual screen), widgets built in code or from scene text, and pointer events.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/render/input_events.h"
#include "platform/scene/operation_binding.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/on_screen_stick.h"
#include "platform/ui/panel.h"
#include "platform/ui/picture.h"
#include "platform/ui/push_button.h"
#include "platform/ui/screen_rect.h"
#include "platform/ui/ui_system.h"

namespace cr::test {

// The game's font: the copy in the repository's content, else the system's.
inline std::string defaultFontFile() {
    const std::filesystem::path shipped =
        std::filesystem::path(CR_SOURCE_DIR) / "content" / "fonts" / "DejaVuSans.ttf";
    std::error_code ec;
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped.string();
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// What a button binding calls: "Count" takes nothing, "Remember" an integer.
class ClickCounter : public Component {
  public:
    void Count() { ++clicks; }
    void Remember(int value) { remembered.push_back(value); }
    int clicks = 0;
    std::vector<int> remembered;
};

inline OperationBinding bindingTo(ClickCounter& counter, const char* operation, int argument = 0) {
    const ComponentType* type = ComponentRegistry::global().byName("UiTestCounter");
    return OperationBinding(Ref<Component>(&counter), type->operation(operation), argument);
}

// A world with the UI system, a counter for bindings, and helpers. Tables of cases build a fresh
// one per case.
class UiBench {
  public:
    // `withRenderer` installs a RenderSystem first; without it nothing is rendered.
    explicit UiBench(const std::function<RenderSystem*(World&)>& withRenderer = {})
        : ui(installUi(world, withRenderer ? withRenderer(world) : nullptr)) {
        world.setLogToStderr(false);
        world.trace().openInMemory();
        counter = &world.create("Counter").add<ClickCounter>();
    }

    // An object with a ScreenRect under `parent` (a root when null).
    Entity& placed(const std::string& name, Entity* parent, glm::vec2 offset, glm::vec2 size,
                   glm::vec2 anchor = glm::vec2(0.5f)) {
        Entity& e = world.create(name, parent);
        auto& r = e.add<ScreenRect>();
        r.anchorMin = r.anchorMax = anchor;
        r.offset = offset;
        r.size = size;
        return e;
    }

    // A button that counts its clicks on `counter`.
    PushButton& button(const std::string& name, Entity* parent, glm::vec2 offset,
                       glm::vec2 size = {200.0f, 80.0f}) {
        auto& b = placed(name, parent, offset, size).add<PushButton>();
        b.onClick.push_back(bindingTo(*counter, "Count"));
        return b;
    }

    void mouse(bool down, glm::vec2 at) { ui.handleEvent(render::MouseButtonEvent{1, down, at}); }
    void clickAt(glm::vec2 at) {
        mouse(true, at);
        mouse(false, at);
    }
    void key(const std::string& name, bool down, bool repeat = false) {
        ui.handleEvent(render::KeyEvent{name, down, repeat});
    }

    // Trace events of one kind, in order.
    std::vector<nlohmann::json> events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (const auto& line : world.trace().lines()) {
            if (line.value("event", "") == kind) out.push_back(line);
        }
        return out;
    }

    // Adds `text` to the build list as `name` and loads it; the errors on failure.
    std::string loadScene(const std::string& name, const std::string& text) {
        auto errors = std::make_shared<std::string>();
        SceneDef def;
        def.name = name;
        def.buildIndex = static_cast<int>(world.sceneList().scenes().size());
        def.prepare = [text, errors](std::string& errorText) {
            std::vector<SceneError> list;
            SceneBuilder b = prepareSceneText(text, "scenes/ui_test.json", list);
            errorText += joinErrors(list);
            *errors = errorText;
            return b;
        };
        world.sceneList().add(std::move(def));
        if (world.loadNow(name)) return "";
        return errors->empty() ? "not loaded" : *errors;
    }

    World world;
    UiSystem& ui;
    ClickCounter* counter = nullptr;
};

class UiWorld : public ::testing::Test, public UiBench {};

}  // namespace cr::test
