#pragma once
// The content check (clearround --check-content): loads every scene of the build list into a
// fresh world and runs every expectation that the component types state about their content;
// then reads and decodes every asset the scenes name (and the ones the engine always uses),
// reporting each broken file once with its parse error.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/asset_ref.h"

namespace cr {

struct ContentProblem {
    std::string file;    // e.g. "scenes/arena.json"
    std::string object;  // the object's path, empty when the problem is not about one object
    std::string message;

    // "scenes/arena.json: object "Arena/Gate": Gate: \"has a sound\" does not hold"
    std::string toString() const;
};

// Appends every problem found under `contentDir` (the folder holding scenes/build_list.json)
// and returns true when there are none.
// `alsoUsed` are assets the engine reads whatever the scenes hold; they are decoded when present.
bool checkContent(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems,
                  const std::vector<AssetCatalog::Use>& alsoUsed = {});
// The same, one line per problem (ContentProblem::toString).
bool checkContent(const std::filesystem::path& contentDir, std::vector<std::string>& problems,
                  const std::vector<AssetCatalog::Use>& alsoUsed = {});

}  // namespace cr
