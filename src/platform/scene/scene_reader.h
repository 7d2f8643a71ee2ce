#pragma once
// Turns a parsed scene document into a checked ScenePlan, collecting every error of the file.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/scene_error.h"
#include "platform/scene/scene_plan.h"

namespace cr {

// Null when the document has errors (all of them appended to `errors`, up to the limit).
std::shared_ptr<const ScenePlan> readScenePlan(nlohmann::json document, const std::string& file,
                                               const SceneLimits& limits,
                                               std::vector<SceneError>& errors);

}  // namespace cr
