/*
 * Turns scene text or a scene file into a builder that creates the scene's objects in a world.
 * Both routes meet in one helper, which has the text read into a plan and wraps that plan in a
 * closure. The scene definitions put either route behind a `prepare` closure that reads and checks
 * afresh on each call and hands the errors back as text.
 */
#include "platform/scene/scene_loader.h"

#include "platform/scene/bounded_json.h"
#include "platform/scene/scene_reader.h"

namespace cr {

namespace {

SceneBuilder prepareOwnText(std::string text, const std::string& file,
                            std::vector<SceneError>& errors, const SceneLimits& limits,
                            const PartReader& parts, SceneReading reading) {
    std::shared_ptr<ScenePlan> plan =
        readScenePlan(std::move(text), file, limits, parts, errors, reading);
    if (!plan) return {};
    // The closure shares ownership of the plan, so copies of the builder run on the same plan,
    // which `buildScene` may change.
    return [plan](World& world) { buildScene(plan, world); };
}

}  // namespace

SceneBuilder prepareSceneText(std::string_view text, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits,
                              const PartReader& parts, SceneReading reading) {
    return prepareOwnText(std::string(text), file, errors, limits, parts, reading);
}

SceneBuilder prepareSceneFile(const std::filesystem::path& path, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits,
                              const PartReader& parts, SceneReading reading) {
    std::string text;
    std::string error;
    if (!readBoundedFile(path, "the scene", limits.maxFileBytes, text, error)) {
        // Path and object stay empty: the failure concerns the whole file, before any JSON is
        // parsed.
        errors.push_back({file, "", "", error});
        return {};
    }
    return prepareOwnText(std::move(text), file, errors, limits, parts, reading);
}

SceneDef sceneFromFile(std::string name, int buildIndex, std::filesystem::path path,
                       std::string file, PartReader parts, SceneLimits limits) {
    SceneDef def;
    def.name = std::move(name);
    def.buildIndex = buildIndex;
    // Taken before `path` is moved into the closure below.
    def.file = path.string();
    def.prepare = [path = std::move(path), file = std::move(file), parts = std::move(parts),
                   limits](std::string& errorText) -> SceneBuilder {
        std::vector<SceneError> errors;
        SceneBuilder builder = prepareSceneFile(path, file, errors, limits, parts);
        // Adds to whatever `errorText` already holds; without errors it stays unchanged.
        errorText += joinErrors(errors);
        return builder;
    };
    return def;
}

SceneDef sceneFromText(std::string name, int buildIndex, std::string text, std::string file,
                       PartReader parts, SceneLimits limits) {
    SceneDef def;
    def.name = std::move(name);
    def.buildIndex = buildIndex;
    def.file = file;
    def.prepare = [text = std::move(text), file = std::move(file), parts = std::move(parts),
                   limits](std::string& errorText) -> SceneBuilder {
        std::vector<SceneError> errors;
        // Passes a view of the closure's text, which is copied for each reading, so `prepare` can
        // run again.
        SceneBuilder builder = prepareSceneText(text, file, errors, limits, parts);
        errorText += joinErrors(errors);
        return builder;
    };
    return def;
}

}  // namespace cr
