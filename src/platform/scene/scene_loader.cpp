#include "platform/scene/scene_loader.h"

#include "platform/scene/bounded_json.h"
#include "platform/scene/scene_reader.h"
#include "platform/storage/durable_file.h"

namespace cr {

SceneBuilder prepareSceneText(std::string_view text, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits) {
    nlohmann::json document;
    JsonFailure failure;
    if (!parseBoundedJson(text, limits, document, failure)) {
        errors.push_back({file, failure.pointer, "", failure.message});
        return {};
    }
    std::shared_ptr<const ScenePlan> plan =
        readScenePlan(std::move(document), file, limits, errors);
    if (!plan) return {};
    return [plan](World& world) { buildScene(*plan, world); };
}

SceneBuilder prepareSceneFile(const std::filesystem::path& path, const std::string& file,
                              std::vector<SceneError>& errors, const SceneLimits& limits) {
    std::string text, error;
    switch (storage::readSmallFile(path, limits.maxFileBytes, text, error)) {
        case storage::ReadResult::Ok:
            break;
        case storage::ReadResult::Missing:
            errors.push_back(
                {file, "", "", "cannot read the scene: " + path.string() + " does not exist"});
            return {};
        case storage::ReadResult::TooLarge:
            errors.push_back({file, "", "",
                              "the file is beyond the limit of " +
                                  std::to_string(limits.maxFileBytes) + " bytes"});
            return {};
        case storage::ReadResult::Failed:
            errors.push_back({file, "", "", "cannot read the scene: " + error});
            return {};
    }
    return prepareSceneText(text, file, errors, limits);
}

SceneDef sceneFromFile(std::string name, int buildIndex, std::filesystem::path path,
                       std::string file, SceneLimits limits) {
    SceneDef def;
    def.name = std::move(name);
    def.buildIndex = buildIndex;
    def.file = path.string();
    def.prepare = [path = std::move(path), file = std::move(file),
                   limits](std::string& errorText) -> SceneBuilder {
        std::vector<SceneError> errors;
        SceneBuilder builder = prepareSceneFile(path, file, errors, limits);
        errorText += joinErrors(errors);
        return builder;
    };
    return def;
}

SceneDef sceneFromText(std::string name, int buildIndex, std::string text, std::string file,
                       SceneLimits limits) {
    SceneDef def;
    def.name = std::move(name);
    def.buildIndex = buildIndex;
    def.file = file;
    def.prepare = [text = std::move(text), file = std::move(file),
                   limits](std::string& errorText) -> SceneBuilder {
        std::vector<SceneError> errors;
        SceneBuilder builder = prepareSceneText(text, file, errors, limits);
        errorText += joinErrors(errors);
        return builder;
    };
    return def;
}

}  // namespace cr
