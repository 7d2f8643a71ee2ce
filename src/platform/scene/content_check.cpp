#include "platform/scene/content_check.h"

#include "platform/core/component_type.h"
#include "platform/core/world.h"
#include "platform/scene/build_list.h"
#include "platform/scene/scene_loader.h"

namespace cr {

std::string ContentProblem::toString() const {
    std::string out = file;
    if (!object.empty()) out += ": object \"" + object + "\"";
    out += ": " + message;
    return out;
}

namespace {

void addErrors(const std::vector<SceneError>& errors, std::vector<ContentProblem>& problems) {
    for (const SceneError& e : errors) {
        std::string message = e.pointer.empty() ? e.message : e.pointer + ": " + e.message;
        if (!e.via.empty()) message += " (instanced at " + e.via + ")";
        problems.push_back({e.file, e.object, std::move(message)});
    }
}

// Loads one checked scene into a world of its own and asks every component's expectations.
void checkScene(const SceneDef& def, const std::string& file, SceneBuilder builder,
                std::vector<ContentProblem>& problems) {
    World world;
    world.setLogToStderr(false);
    SceneDef checked = def;
    checked.prepare = [builder](std::string&) { return builder; };
    world.sceneList().add(std::move(checked));
    if (!world.loadNow(def.name)) {
        problems.push_back({file, "", "the scene could not be entered"});
        return;
    }
    for (Entity* e : world.entities()) {
        for (const auto& c : e->components()) {
            const ComponentType* type = c->type();
            if (!type) continue;
            for (const std::string& what : type->failedExpectations(*c)) {
                problems.push_back(
                    {file, e->path(), type->name + ": \"" + what + "\" does not hold"});
            }
        }
    }
}

}  // namespace

bool checkContent(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems) {
    const std::size_t before = problems.size();
    SceneList list;
    std::vector<SceneError> errors;
    if (!loadBuildList(contentDir / kBuildListFile, list, errors)) {
        addErrors(errors, problems);
        return false;
    }
    const PartReader parts = partsInFolder((contentDir / kBuildListFile).parent_path());
    for (const SceneDef& def : list.scenes()) {
        const std::filesystem::path path(def.file);
        const std::string file = path.lexically_relative(contentDir).generic_string();
        errors.clear();
        SceneBuilder builder = prepareSceneFile(path, file, errors, {}, parts);
        if (!builder) {
            addErrors(errors, problems);
            continue;
        }
        checkScene(def, file, std::move(builder), problems);
    }
    return problems.size() == before;
}

bool checkContent(const std::filesystem::path& contentDir, std::vector<std::string>& problems) {
    std::vector<ContentProblem> found;
    const bool ok = checkContent(contentDir, found);
    for (const auto& p : found)
        problems.push_back(p.toString());
    return ok;
}

}  // namespace cr
