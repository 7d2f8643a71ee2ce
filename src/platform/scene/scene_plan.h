#pragma once
// A checked scene: every object of the file in tree order with its transform and components,
// and the field values still as JSON. The reader makes it only from a file without errors; the
// builder turns it into objects.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/field_codec.h"
#include "platform/scene/scene_limits.h"

namespace cr {

class World;

struct ComponentPlan {
    const ComponentType* type = nullptr;
    bool enabled = true;
    const nlohmann::json* fields = nullptr;  // a JSON object inside the plan's document, or null
    std::string pointer;                     // JSON path of the component entry
};

struct ObjectPlan {
    int parent = -1;  // index in ScenePlan::objects, -1 for a root
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f};
    std::optional<glm::vec3> eulerDegrees;       // "rotation"
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // "quaternion" (used without eulerDegrees)
    glm::vec3 scale{1.0f};
    std::string path;     // names from the root, joined with '/'
    std::string pointer;  // JSON path of the object entry
    std::vector<ComponentPlan> components;
};

struct ScenePlan {
    nlohmann::json document;
    std::vector<ObjectPlan> objects;  // parents before their children
    std::map<std::string, int, std::less<>> ids;
    std::map<std::string, std::vector<int>, std::less<>> paths;
    SceneLimits limits;
};

// Resolves references within one plan. Without `entities` it only validates; with them (one per
// plan object, once created) it hands out the objects.
class PlanContext final : public FieldContext {
  public:
    PlanContext(const ScenePlan& plan, const std::vector<Entity*>* entities)
        : plan_(plan), entities_(entities) {}

    bool entity(const std::string& ref, Entity** out, std::string& error) override;
    bool hasComponent(const std::string& ref, std::type_index type, std::string& error) override;
    bool asset(std::string_view kind, const std::string& name, std::string& error) override;
    std::size_t maxArrayLength() const override { return plan_.limits.maxArrayLength; }

    // The plan index that `ref` ("@id" or "@/Root/Child") names, or -1 with a message.
    int resolve(const std::string& ref, std::string& error) const;

  private:
    const ScenePlan& plan_;
    const std::vector<Entity*>* entities_;
};

// Creates the plan's objects in `world`: the whole tree with its components first, then every
// field, so references resolve to objects created anywhere in the file.
void buildScene(const ScenePlan& plan, World& world);

}  // namespace cr
