#pragma once
// Component types declared for the scene tests: one of every field type, a component whose
// operations a binding can call, and the two types of the documented example scene.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/scene/operation_binding.h"

namespace cr::test {

// Counts what it is asked to do; "Bump" takes nothing, "Add" takes an integer. Its content
// must hold a positive "limit".
class Marker : public Component {
  public:
    void Bump() { ++bumps; }
    void Add(int amount) { total += amount; }
    int bumps = 0;
    int total = 0;
    int limit = 1;
    int frames = 0;

  protected:
    void onFrame() override { ++frames; }
};

enum class Gait { Walk, Trot, Canter };

// One field of every type a scene can fill.
class Probe : public Component {
  public:
    int count = -1;
    float speed = -1.0f;
    bool flag = false;
    std::string label = "unset";
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 colour{0.0f};
    Ref<Entity> target;
    Ref<Marker> marker;
    AssetRef<SoundAsset> sound;
    std::vector<int> numbers;
    std::vector<Ref<Entity>> targets;
    std::vector<Ref<Marker>> markers;
    Gait gait = Gait::Walk;
    OperationBinding onPress;
    std::vector<OperationBinding> actions;
};

// The documented example's types.
class Gate : public Component {
  public:
    void Open() { open = true; }
    void SetSpeed(int value) { speed = value; }
    float swingDegrees = 90.0f;
    AssetRef<SoundAsset> chime;
    bool open = false;
    int speed = 1;
};

class GateButton : public Component {
  public:
    std::string label;
    OperationBinding onPress;
    std::vector<OperationBinding> alsoPress;
};

// Sound assets the tests' catalog knows.
void useTestSoundCatalog();

}  // namespace cr::test
