// Fuzzes the scene loader: every input is prepared as a scene file and, when it passes, built into
// a world, run for a frame and its bindings pressed. Nothing may crash, leak or hit undefined
// behaviour, whatever the bytes. Two part files can be instanced: "parts/self" is the input
// itself (so it nests, cycles and overrides into its own objects) and "parts/fence" a fixed one.
//
//   cmake --preset fuzz -DCR_AREAS="core;storage;scene"
//   cmake --build --preset fuzz --target cr_scene_fuzz
//   ./build/fuzz/tests/fuzz/cr_scene_fuzz -max_total_time=30 build/fuzz/corpus tests/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/scene/bounded_json.h"
#include "platform/scene/operation_binding.h"
#include "platform/scene/scene_loader.h"

namespace {

class Target : public cr::Component {
  public:
    void Ping() { ++pings; }
    void Set(int v) { value = v; }
    int pings = 0;
    int value = 0;
    int limit = 1;
};

class Everything : public cr::Component {
  public:
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 colour{0.0f};
    cr::Ref<cr::Entity> other;
    cr::Ref<Target> target;
    cr::AssetRef<cr::SoundAsset> sound;
    int mode = 0;
    std::vector<int> numbers;
    std::vector<float> weights;
    std::vector<std::string> words;
    std::vector<cr::Ref<cr::Entity>> others;
    std::vector<cr::Ref<Target>> targets;
    cr::OperationBinding press;
    std::vector<cr::OperationBinding> presses;

  protected:
    void onFrame() override {
        // Use what the scene filled in, as game code would.
        for (const auto& o : others) {
            if (cr::Entity* e = o.get()) e->setActive(!e->activeSelf());
        }
        if (cr::Entity* e = other.get()) e->setParent(nullptr);
        press.invoke();
        for (const auto& p : presses)
            p.invoke();
    }
};

const cr::ComponentDeclaration<Target> kTarget("Target", [](auto& d) {
    d.field("limit", &Target::limit);
    d.operation("Ping", &Target::Ping);
    d.operation("Set", &Target::Set);
    d.expect("limit is positive", [](const Target& t) { return t.limit > 0; });
});

const cr::ComponentDeclaration<Everything> kEverything("Everything", [](auto& d) {
    d.field("count", &Everything::count);
    d.field("speed", &Everything::speed);
    d.field("flag", &Everything::flag);
    d.field("label", &Everything::label);
    d.field("size", &Everything::size);
    d.field("offset", &Everything::offset);
    d.field("colour", &Everything::colour);
    d.field("other", &Everything::other);
    d.field("target", &Everything::target);
    d.field("sound", &Everything::sound);
    d.choice("mode", &Everything::mode, {"Walk", "Trot", "Canter"});
    d.field("numbers", &Everything::numbers);
    d.field("weights", &Everything::weights);
    d.field("words", &Everything::words);
    d.field("others", &Everything::others);
    d.field("targets", &Everything::targets);
    d.field("press", &Everything::press);
    d.field("presses", &Everything::presses);
});

const char* kFencePart = R"({"format": 1, "objects": [{"id": "t", "name": "Post", "children": [
    {"id": "pole", "name": "Pole", "components": [{"type": "Target", "fields": {"limit": 2}},
      {"type": "Everything", "fields": {"target": "@t", "press": {"target": "@pole",
        "component": "Target", "operation": "Ping"}}}]}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cr::AssetCatalog::global().setChecker(
        cr::SoundAsset::kKind, [](std::string_view name) { return name.starts_with("sounds/"); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cr::World world;
    world.setLogToStderr(false);
    cr::SceneDef def;
    def.name = "Fuzz";
    def.buildIndex = 0;
    const cr::PartReader parts = [&text](const std::string& name, std::size_t maxBytes,
                                         cr::PartText& out, std::string& error) {
        out.file = "scenes/" + name + ".json";
        out.text = name == "parts/self" ? text : name == "parts/fence" ? kFencePart : "";
        if (out.text.empty()) error = "no such part";
        if (out.text.size() > maxBytes) error = "too big";
        return error.empty();
    };
    def.prepare = [&text, &parts](std::string& errorText) {
        std::vector<cr::SceneError> errors;
        cr::SceneBuilder builder =
            cr::prepareSceneText(text, "scenes/fuzz.json", errors, {}, parts);
        errorText = cr::joinErrors(errors);
        // A refused file always says why; a passing one has nothing to say.
        if (builder.operator bool() == !errors.empty()) __builtin_trap();
        // Messages go to the log and the trace, which need well-formed text.
        if (cr::validUtf8(errorText) != errorText) __builtin_trap();
        return builder;
    };
    world.sceneList().add(std::move(def));
    if (!world.loadNow("Fuzz")) return 0;
    // What waits for a first activation is built from its part of the plan too.
    world.makeDeferredChildren();
    for (cr::Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            for (const auto& expectation : c->type()->expectations)
                expectation.holds(*c);
        }
    }
    world.runFrame(0.02);
    world.runFrame(0.02);
    return 0;
}
