#pragma once
// One problem found in a scene file: where it is (file, JSON path, object) and what is wrong.
#include <string>
#include <vector>

namespace cr {

struct SceneError {
    std::string file;     // as the content names it, e.g. "scenes/arena.json"
    std::string pointer;  // JSON path inside the file, e.g. "/objects/2/components/0/fields/speed"
    std::string object;   // the object's path, e.g. "Arena/Gate" (empty when not about an object)
    std::string message;
    // For an error inside an instanced part: where the instance was made, e.g.
    // "scenes/play.json: /objects/4" (nested instances go on: ", instanced at ...").
    std::string via = {};

    // "scenes/arena.json: /objects/2/fields/speed (object "Arena/Gate"): expected a number", and
    // for a part " (instanced at scenes/play.json: /objects/4)" after it.
    std::string toString() const;
};

// Every error on its own line.
std::string joinErrors(const std::vector<SceneError>& errors);

}  // namespace cr
