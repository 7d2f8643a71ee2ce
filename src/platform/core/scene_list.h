#pragma once
// The build list: every scene the game can load, with its name and build index.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cr {

class World;

// Fills a world with a scene's objects. Returned by a scene's `prepare`, which has already
// checked everything that could fail, so building never fails half way.
using SceneBuilder = std::function<void(World&)>;

struct SceneDef {
    std::string name;
    int buildIndex = -1;
    std::string file;  // the scene file, for scenes loaded from content (empty for built-in ones)
    // Reads and validates the scene. On failure returns an empty builder and fills `errors`.
    std::function<SceneBuilder(std::string& errors)> prepare;
};

class SceneList {
  public:
    void add(SceneDef def);
    const SceneDef* byName(std::string_view name) const;
    const SceneDef* byIndex(int buildIndex) const;
    const std::vector<SceneDef>& scenes() const { return scenes_; }
    bool empty() const { return scenes_.empty(); }

  private:
    std::vector<SceneDef> scenes_;
};

}  // namespace cr
