// The scene generator leaves out every value that equals what the reader takes for a missing key
// (tools/content/scene_defaults.json). These tests hold that file to the reader and to the
// component declarations, and check that the shipped play scene, written that way, builds the
// same world as with every left-out value written back in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/app/content_kinds.h"
#include "platform/core/component_type.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/scene/part_files.h"
#include "platform/scene/scene_loader.h"

namespace game {
namespace {

using Json = nlohmann::json;

Json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

const Json& defaults() {
    static const Json table = readJson(CR_SCENE_DEFAULTS);
    return table;
}

// Plain values only: the table holds no references or assets.
class PlainValues final : public cr::FieldContext {
  public:
    bool entity(const std::string& ref, cr::Entity**, std::string& error) override {
        error = "no reference expected here: " + ref;
        return false;
    }
    bool hasComponent(const std::string& ref, std::type_index, std::string& error) override {
        return entity(ref, nullptr, error);
    }
    bool asset(std::string_view, const std::string& name, std::string& error) override {
        error = "no asset expected here: " + name;
        return false;
    }
};

TEST(SceneDefaults, EveryFieldDefaultIsTheDeclaredOne) {
    const auto& registry = cr::ComponentRegistry::global();
    ASSERT_FALSE(defaults()["fields"].empty());
    for (const auto& [typeName, fields] : defaults()["fields"].items()) {
        const cr::ComponentType* type = registry.byName(typeName);
        ASSERT_NE(type, nullptr) << "no component type " << typeName;
        for (const auto& [fieldName, value] : fields.items()) {
            SCOPED_TRACE(typeName + "." + fieldName + " = " + value.dump());
            const cr::FieldDecl* field = type->field(fieldName);
            ASSERT_NE(field, nullptr) << "not a declared field";
            ASSERT_TRUE(field->same) << "a field that cannot be compared cannot be left out";
            const auto fresh = type->make();
            const auto written = type->make();
            PlainValues ctx;
            std::string error;
            ASSERT_TRUE(field->read(written.get(), value, ctx, error)) << error;
            EXPECT_TRUE(field->same(*fresh, *written)) << "the declaration's default differs";
        }
    }
}

// Writes every left-out key back into the objects of a scene or part file, so that the file reads
// as it would have been written before defaults were left out. "overrides" stay as they are.
void writeOutDefaults(Json& object) {
    for (const auto& [key, value] : defaults()["object"].items()) {
        if (!object.contains(key)) object[key] = value;
    }
    for (Json& component : object["components"]) {
        for (const auto& [key, value] : defaults()["component"].items()) {
            if (!component.contains(key)) component[key] = value;
        }
        const auto type = defaults()["fields"].find(component["type"].get<std::string>());
        if (type == defaults()["fields"].end()) continue;
        for (const auto& [key, value] : type->items()) {
            if (!component["fields"].contains(key)) component["fields"][key] = value;
        }
    }
    for (Json& child : object["children"])
        writeOutDefaults(child);
}

std::string writtenOut(const std::string& text) {
    Json doc = Json::parse(text);
    for (Json& object : doc["objects"])
        writeOutDefaults(object);
    return doc.dump();
}

// Builds a scene file of `scenes` into `world`, its parts too written out when asked.
void build(const std::filesystem::path& scenes, const std::string& file, bool writeOut,
           cr::World& world) {
    const cr::PartReader folder = cr::partsInFolder(scenes);
    const cr::PartReader parts = [&](const std::string& name, std::size_t maxBytes,
                                     cr::PartText& out, std::string& error) {
        if (!folder(name, maxBytes, out, error)) return false;
        if (writeOut) out.text = writtenOut(out.text);
        return true;
    };
    std::ifstream in(scenes / file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string scene = writeOut ? writtenOut(text.str()) : text.str();
    std::vector<cr::SceneError> errors;
    cr::SceneLimits limits;
    cr::SceneBuilder builder = cr::prepareSceneText(scene, "scenes/" + file, errors, limits, parts);
    ASSERT_TRUE(builder) << cr::joinErrors(errors);
    builder(world);
}

// Everything a scene file sets, object by object in creation order; "" when the same.
std::string firstDifference(const cr::World& a, const cr::World& b) {
    if (a.entities().size() != b.entities().size())
        return std::to_string(a.entities().size()) + " objects against " +
               std::to_string(b.entities().size());
    for (std::size_t i = 0; i < a.entities().size(); ++i) {
        const cr::Entity& x = *a.entities()[i];
        const cr::Entity& y = *b.entities()[i];
        const std::string where = "object " + std::to_string(i) + " \"" + x.name() + "\": ";
        if (x.name() != y.name() || x.tag() != y.tag() || x.activeSelf() != y.activeSelf() ||
            x.childCount() != y.childCount())
            return where + "name, tag, active flag or children differ";
        if (x.localPosition() != y.localPosition() || x.localRotation() != y.localRotation() ||
            x.localScale() != y.localScale())
            return where + "the transform differs";
        if (x.components().size() != y.components().size()) return where + "the components differ";
        for (std::size_t j = 0; j < x.components().size(); ++j) {
            const cr::Component& c = *x.components()[j];
            const cr::Component& d = *y.components()[j];
            if (c.type() != d.type() || c.enabled() != d.enabled())
                return where + "component " + std::to_string(j) + " differs";
            for (const cr::FieldDecl& field : c.type()->fields) {
                if (field.same && !field.same(c, d))
                    return where + c.typeName() + "." + field.name + " differs";
            }
        }
    }
    return "";
}

TEST(SceneDefaults, ShippedScenesBuildTheSameWorldWithTheirDefaultsWrittenOut) {
    const std::filesystem::path scenes = std::filesystem::path(CR_CONTENT_DIR) / "scenes";
    cr::setContentFolder(CR_CONTENT_DIR);
    cr::registerContentKinds(CR_CONTENT_DIR);
    for (const char* file : {"play.json", "main_menu.json", "level_selection.json"}) {
        SCOPED_TRACE(file);
        cr::World shipped;
        cr::World written;
        shipped.setLogToStderr(false);
        written.setLogToStderr(false);
        build(scenes, file, false, shipped);
        build(scenes, file, true, written);
        ASSERT_GT(shipped.entities().size(), 10u);
        EXPECT_EQ(firstDifference(shipped, written), "");
    }
}

}  // namespace
}  // namespace game
