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

// Null when the files have errors (all of them appended to `errors`, up to the limit).
std::shared_ptr<ScenePlan> readScenePlan(std::string_view text, const std::string& file,
                                         const SceneLimits& limits, const PartReader& parts,
                                         std::vector<SceneError>& errors);

}  // namespace cr
