#include "platform/scene/content_check.h"

#include <set>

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
    // What the scene builds only when it is first shown is checked too.
    world.makeDeferredChildren();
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

// Decodes every asset in `uses`; each broken file becomes one problem. Returns the messages the
// asset checks gave for names whose file is broken, so those are not reported again per use.
std::set<std::string> decodeAssets(const std::set<AssetCatalog::Use>& uses,
                                   std::vector<ContentProblem>& problems) {
    const AssetCatalog& catalog = AssetCatalog::global();
    std::set<std::string> brokenFiles;
    std::set<std::string> coveredMessages;
    for (const AssetCatalog::Use& use : uses) {
        std::string file, error;
        if (catalog.decode(use.kind, use.name, file, error)) continue;
        coveredMessages.insert(AssetCatalog::noSuchAsset(use.kind, use.name));
        if (brokenFiles.insert(file).second) problems.push_back({file, "", error});
    }
    return coveredMessages;
}

// The scene errors that are not a use of a broken file already reported. A file whose every error
// is such a use loses its "more errors not shown" line too: those were uses as well.
std::vector<SceneError> withoutCovered(std::vector<SceneError> errors,
                                       const std::set<std::string>& covered) {
    auto isCovered = [&](const SceneError& e) {
        for (const std::string& m : covered) {
            if (e.message.ends_with(m)) return true;
        }
        return false;
    };
    std::set<std::string> filesWithOtherErrors;
    for (const SceneError& e : errors) {
        if (!isCovered(e) && !e.message.ends_with(" more errors not shown"))
            filesWithOtherErrors.insert(e.file);
    }
    std::erase_if(errors, [&](const SceneError& e) {
        return isCovered(e) || (e.message.ends_with(" more errors not shown") &&
                                filesWithOtherErrors.count(e.file) == 0);
    });
    return errors;
}

}  // namespace

bool checkContent(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems,
                  const std::vector<AssetCatalog::Use>& alsoUsed) {
    const std::size_t before = problems.size();
    SceneList list;
    std::vector<SceneError> errors;
    if (!loadBuildList(contentDir / kBuildListFile, list, errors)) {
        addErrors(errors, problems);
        return false;
    }
    const PartReader parts = partsInFolder((contentDir / kBuildListFile).parent_path());
    // Scenes first, recording every asset they name; their errors wait until the assets are
    // decoded, so a broken file is reported once and not again for every use of it.
    std::vector<SceneError> sceneErrors;
    AssetCatalog::global().startRecording();
    for (const SceneDef& def : list.scenes()) {
        const std::filesystem::path path(def.file);
        const std::string file = path.lexically_relative(contentDir).generic_string();
        errors.clear();
        // Every object read now, those the game reads on a first activation too.
        SceneBuilder builder =
            prepareSceneFile(path, file, errors, {}, parts, SceneReading::Everything);
        if (!builder) {
            sceneErrors.insert(sceneErrors.end(), errors.begin(), errors.end());
            continue;
        }
        checkScene(def, file, std::move(builder), problems);
    }
    std::set<AssetCatalog::Use> uses = AssetCatalog::global().takeRecorded();
    for (const AssetCatalog::Use& use : alsoUsed) {
        std::string missing;
        if (AssetCatalog::global().check(use.kind, use.name, missing)) uses.insert(use);
    }
    const std::set<std::string> covered = decodeAssets(uses, problems);
    addErrors(withoutCovered(std::move(sceneErrors), covered), problems);
    return problems.size() == before;
}

bool checkContent(const std::filesystem::path& contentDir, std::vector<std::string>& problems,
                  const std::vector<AssetCatalog::Use>& alsoUsed) {
    std::vector<ContentProblem> found;
    const bool ok = checkContent(contentDir, found, alsoUsed);
    for (const auto& p : found)
        problems.push_back(p.toString());
    return ok;
}

}  // namespace cr
