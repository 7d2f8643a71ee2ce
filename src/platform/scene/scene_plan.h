#pragma once
// A checked scene: every object of the file and of the parts it instances, in tree order, with
// its transform and components, and the field values still as JSON. The reader makes it only from
// files without errors; the builder turns it into objects.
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

// Field values for one component from one place: the component entry itself, or an instance's
// "overrides" in the file that instances the part.
struct FieldSet {
    const nlohmann::json* fields = nullptr;  // a JSON object inside one of the plan's documents
    std::string pointer;                     // JSON path of that object
    int scope = 0;                           // the file placement its references resolve in
    // A later instance's copy of a part's reading: its values were checked with the first.
    bool checkedWithFirst = false;
};

struct ComponentPlan {
    const ComponentType* type = nullptr;
    bool enabled = true;
    // Applied in order, so an instance's overrides (outermost last) win over the part's values.
    std::vector<FieldSet> fieldSets;
};

struct ObjectPlan {
    int parent = -1;    // index in ScenePlan::objects, -1 for a root
    int instance = -1;  // for an object that instances a part: that instance's scope
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f};
    std::optional<glm::vec3> eulerDegrees;       // "rotation"
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // "quaternion" (used without eulerDegrees)
    glm::vec3 scale{1.0f};
    std::string path;     // names from the root, joined with '/'
    std::string pointer;  // JSON path of the object entry, kept for an object with an "id"
    std::vector<ComponentPlan> components;
};

// One file as placed once: the scene itself (scope 0) or one instance of a part. Ids and
// "@/path" references are local to it, so every instance of a part has ids of its own.
struct ScopePlan {
    std::string file;  // as messages name it, e.g. "scenes/parts/fence.json"
    // Where the instance was made, e.g. "scenes/play.json: /objects/3"; empty for the scene.
    std::string via;
    std::map<std::string, int, std::less<>> ids;
    std::size_t pathStart = 0;  // where a path from the file's roots begins in an object's path
    // The plan objects placed by this file, those of the instances inside it too: one run of
    // ScenePlan::objects, its end known once the file is read.
    std::size_t firstObject = 0;
    std::size_t endObject = kOpen;
    static constexpr std::size_t kOpen = static_cast<std::size_t>(-1);
    // Those objects sorted by their path from the file's roots. Made on the first "@/path"
    // lookup: most files name objects by id, and a scene instances its parts many times.
    mutable std::vector<int> byPath;
    mutable bool byPathMade = false;
};

struct ScenePlan {
    nlohmann::json document;
    std::map<std::string, nlohmann::json, std::less<>> parts;  // part name -> its document
    std::vector<ObjectPlan> objects;                           // parents before their children
    std::vector<ScopePlan> scopes;
    SceneLimits limits;
};

// The plan index that `ref` names within `scope`, or -1 with a message. References:
// "@id", "@id/id/..." (an id inside the instance that the object of the first id makes, and so
// on) and "@/Root/Child" (names from the scope's roots, through instances too).
int resolveReference(const ScenePlan& plan, int scope, std::string_view ref, std::string& error);

// Resolves references of one scope of a plan. Without `entities` it only validates; with them
// (one per plan object, once created) it hands out the objects.
class PlanContext final : public FieldContext {
  public:
    PlanContext(const ScenePlan& plan, int scope, const std::vector<Entity*>* entities)
        : plan_(plan), scope_(scope), entities_(entities) {}

    bool entity(const std::string& ref, Entity** out, std::string& error) override;
    bool hasComponent(const std::string& ref, std::type_index type, std::string& error) override;
    bool asset(std::string_view kind, const std::string& name, std::string& error) override;
    std::size_t maxArrayLength() const override { return plan_.limits.maxArrayLength; }

  private:
    const ScenePlan& plan_;
    int scope_;
    const std::vector<Entity*>* entities_;
};

// Creates the plan's objects in `world`: the whole tree with its components first, then every
// field, so references resolve to objects created anywhere in the file.
void buildScene(const ScenePlan& plan, World& world);

}  // namespace cr
