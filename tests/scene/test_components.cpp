/*
 * Declares the test components under the names and keys that scene text uses, and supplies the
 * sound names those scenes may refer to. The declarations are namespace-scope constants,
 * constructed during static initialisation, whereas the sound catalog stays untouched until a test
 * calls its setup function.
 */
#include "test_components.h"

#include "platform/core/component_type.h"

namespace cr::test {

namespace {

// bumps, total and frames are left undeclared, so tests read them from C++ as results. A limit of
// 1 meets the expectation; 0 does not.
const ComponentDeclaration<Marker> kMarker("Marker", [](auto& d) {
    d.field("limit", &Marker::limit);
    d.operation("Bump", &Marker::Bump);
    d.operation("Add", &Marker::Add);
    d.expect("limit is positive", [](const Marker& m) { return m.limit > 0; });
});

const ComponentDeclaration<Probe> kProbe("Probe", [](auto& d) {
    d.field("count", &Probe::count);
    d.field("speed", &Probe::speed);
    d.field("flag", &Probe::flag);
    d.field("label", &Probe::label);
    d.field("size", &Probe::size);
    d.field("offset", &Probe::offset);
    d.field("colour", &Probe::colour);
    d.field("target", &Probe::target);
    d.field("marker", &Probe::marker);
    d.field("sound", &Probe::sound);
    d.field("numbers", &Probe::numbers);
    d.field("targets", &Probe::targets);
    d.field("markers", &Probe::markers);
    // The names follow the order of Gait's enumerators, Walk 0 to Canter 2; keep both lists in
    // step.
    d.choice("gait", &Probe::gait, {"Walk", "Trot", "Canter"});
    d.field("onPress", &Probe::onPress);
    d.field("actions", &Probe::actions);
});

const ComponentDeclaration<Gate> kGate("Gate", [](auto& d) {
    d.field("swingDegrees", &Gate::swingDegrees);
    d.field("chime", &Gate::chime);
    d.operation("Open", &Gate::Open);
    d.operation("SetSpeed", &Gate::SetSpeed);
    d.expect("swings less than a half turn", [](const Gate& g) { return g.swingDegrees < 180; });
});

const ComponentDeclaration<GateButton> kGateButton("GateButton", [](auto& d) {
    d.field("label", &GateButton::label);
    d.field("onPress", &GateButton::onPress);
    d.field("alsoPress", &GateButton::alsoPress);
});

}  // namespace

void useTestSoundCatalog() {
    // The catalog is process-wide, so this checker outlives the test that set it.
    AssetCatalog::global().setChecker(SoundAsset::kKind, [](std::string_view name) {
        return name == "sounds/chime" || name == "sounds/hoof" || name == "sounds/crowd";
    });
}

}  // namespace cr::test
