#pragma once
// A checked scene: every object of the file and of the parts it instances, in tree order, with
// its transform and components, and the field values still as JSON. The reader makes it only from
// files without errors; the builder turns it into objects.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component_type.h"
#include "platform/core/field_codec.h"
#include "platform/scene/bounded_json.h"
#include "platform/scene/part_files.h"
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
    bool buildOnActivation = false;  // as the file says
    std::size_t subtreeEnd = 0;      // one past its last descendant in ScenePlan::objects
    // The outermost object above this one whose children are built on its first activation;
    // -1 when there is none. Such an object is `childrenLater`.
    int laterRoot = -1;
    bool childrenLater = false;
    // Its children were kept as text (ScenePlan::waiting, by this index), or -1.
    int waitingText = -1;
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

// A field value's reference as resolved when it was checked: the plan object whose component
// holds it, the one it names, and how it was written there.
struct PlanReference {
    int from = -1;
    int to = -1;
    int scope = 0;
    std::string ref;
};

struct SubtreePlan;  // one subtree kept for its first activation (scene_plan.cpp)

// The children of a plan object kept as text (KeptText) until its first activation: read,
// checked and built then, against the rest of the plan (readWaitingText in scene_reader.h).
struct WaitingText {
    KeptText kept;
    int root = -1;        // the plan object whose children they are
    int depth = 0;        // its depth in the object tree
    std::string pointer;  // JSON path of its entry
};

using PartDocuments = std::map<std::string, nlohmann::json, std::less<>>;  // by part name
// An empty set of part documents, freed from the leaves up (releaseDocument) by whichever of
// the plan and its waiting subtrees lets go of it last.
std::shared_ptr<PartDocuments> makePartDocuments();

struct ScenePlan {
    ScenePlan() = default;
    ScenePlan(const ScenePlan&) = delete;
    ScenePlan& operator=(const ScenePlan&) = delete;
    ~ScenePlan();

    nlohmann::json document;
    // Shared with the subtrees built later: their field values may lie in a part.
    std::shared_ptr<PartDocuments> parts = makePartDocuments();
    std::vector<ObjectPlan> objects;  // parents before their children
    std::vector<ScopePlan> scopes;
    SceneLimits limits;
    // The references of the objects below `childrenLater` objects, which those subtrees
    // resolve with once the rest of the plan is gone.
    std::vector<PlanReference> laterReferences;
    // Those subtrees once the first build took them out of the plan; a later build of the same
    // plan (a builder run again) uses them as they are.
    std::vector<std::shared_ptr<const SubtreePlan>> later;

    // Children kept as text, inside the file's text, which the plan then holds. Reading one
    // needs the plan (the objects, ids and paths its references may name), the file's part
    // reader and what was counted against the limits.
    std::string source;
    std::vector<WaitingText> waiting;
    PartReader partReader;
    std::size_t bytesRead = 0;
    std::size_t valuesRead = 0;
    std::size_t expandedValuesRead = 0;  // each part once per instance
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
    // While validating: every object reference resolved is added to `out` as made from `from`.
    void recordReferences(int from, std::vector<PlanReference>* out) {
        from_ = from;
        references_ = out;
    }

    bool entity(const std::string& ref, Entity** out, std::string& error) override;
    bool hasComponent(const std::string& ref, std::type_index type, std::string& error) override;
    bool asset(std::string_view kind, const std::string& name, std::string& error) override;
    std::size_t maxArrayLength() const override { return plan_.limits.maxArrayLength; }

  private:
    const ScenePlan& plan_;
    int scope_;
    const std::vector<Entity*>* entities_;
    int from_ = -1;
    std::vector<PlanReference>* references_ = nullptr;
};

// Sets every object's subtreeEnd, laterRoot and childrenLater. An object marked
// `buildOnActivation` that is not shown at load and lies inside no other such one keeps its
// children for its first activation; a marked object inside it is built with it.
void markSubtrees(ScenePlan& plan);

// Empty, or why `reference` may not be made: it names an object below a `childrenLater` object
// from outside that object's subtree (its own components included), so that object would not
// exist yet when the reference is filled. The `childrenLater` object itself may be named.
std::string reachIntoLaterSubtree(const ScenePlan& plan, const PlanReference& reference);

// Gives the objects [first, end) of the plan, read from waiting text `root`'s children, their
// subtree ends, and `root` as the object they wait for.
void markWaitingObjects(ScenePlan& plan, int root, std::size_t first);

// Keeps in the plan the references made from inside `childrenLater` subtrees, which those
// subtrees resolve with once the rest of the plan is gone.
void keepLaterReferences(ScenePlan& plan, std::vector<PlanReference> references);

// Creates the plan's objects in `world`: the whole tree with its components first, then every
// field, so references resolve to objects created anywhere in the file. The children of an
// object marked `childrenLater` are left to World::deferChildren: each such subtree keeps its
// own part of the plan (its objects, their field values and their references, already
// resolved) and is built the same way on the object's first activation; the rest of the plan
// goes when the build ends. An object whose children were kept as text reads them on its first
// activation (readWaitingText) and builds them the same way; the plan stays while one waits.
void buildScene(const std::shared_ptr<ScenePlan>& plan, World& world);

}  // namespace cr
