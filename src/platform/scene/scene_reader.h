#pragma once
// Turns scene text, and the part files its instances name, into a checked ScenePlan, collecting
// every error of the files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/part_files.h"
#include "platform/scene/scene_error.h"
#include "platform/scene/scene_plan.h"

namespace cr {

enum class SceneReading {
    // The children of an object marked "buildOnActivation" that is hidden at load are kept as
    // text (checked to be well-formed JSON within the limits) and read on its first activation.
    WaitingAsText,
    // Every object is read and checked now (the content check).
    Everything,
};

// Null when the files have errors (all of them appended to `errors`, up to the limit). The plan
// keeps `text` while children kept as text wait in it.
std::shared_ptr<ScenePlan> readScenePlan(std::string text, const std::string& file,
                                         const SceneLimits& limits, const PartReader& parts,
                                         std::vector<SceneError>& errors,
                                         SceneReading reading = SceneReading::WaitingAsText);

// The objects of one waiting text, read and checked into its plan after the objects there, with
// the documents their field values lie in. Destroying it takes the plan back to what it was,
// so every waiting text is read against the scene as loaded, whichever was read before.
class WaitingObjects {
  public:
    WaitingObjects(ScenePlan& plan, std::size_t first);
    WaitingObjects(const WaitingObjects&) = delete;
    WaitingObjects& operator=(const WaitingObjects&) = delete;
    ~WaitingObjects();

    std::size_t first() const { return first_; }
    nlohmann::json document;                                     // the children's JSON array
    std::shared_ptr<PartDocuments> parts = makePartDocuments();  // parts first read for them

  private:
    ScenePlan& plan_;
    std::size_t first_;
    std::size_t scopes_;
    std::size_t rootScopeEnd_;
};

// Reads and checks waiting text `index` of `plan`; null when it has errors (appended to
// `errors` as a load would give them).
std::unique_ptr<WaitingObjects> readWaitingText(ScenePlan& plan, std::size_t index,
                                                std::vector<SceneError>& errors);

}  // namespace cr
