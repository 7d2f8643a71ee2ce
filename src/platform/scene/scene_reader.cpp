#include "platform/scene/scene_reader.h"

#include <cmath>

#include "platform/scene/bounded_json.h"

namespace cr {

namespace {

using Json = nlohmann::json;

constexpr double kMaxCoordinate = 3.0e38;  // within float range
constexpr std::size_t kMaxIdLength = 128;

std::string typeOf(const Json& v) {
    return v.type_name();
}

// Reads N finite numbers in float range.
template <int N>
bool readNumbers(const Json& v, float* out, std::string& error) {
    if (!v.is_array() || v.size() != N) {
        error = "expected an array of " + std::to_string(N) + " numbers, not " +
                (v.is_array() ? "an array of " + std::to_string(v.size()) : typeOf(v));
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!v[i].is_number()) {
            error = "expected an array of " + std::to_string(N) + " numbers; [" +
                    std::to_string(i) + "] is " + typeOf(v[i]);
            return false;
        }
        const double d = v[i].get<double>();
        if (!(d >= -kMaxCoordinate && d <= kMaxCoordinate)) {
            error = "[" + std::to_string(i) + "] is out of range";
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool isValidId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string fieldNames(const ComponentType& type) {
    if (type.fields.empty()) return "it has no fields";
    std::string out = "its fields:";
    for (std::size_t i = 0; i < type.fields.size(); ++i)
        out += (i == 0 ? " \"" : ", \"") + type.fields[i].name + "\"";
    return out;
}

class SceneReader {
  public:
    SceneReader(const std::string& file, const SceneLimits& limits, std::vector<SceneError>& errors)
        : file_(file), limits_(limits), errors_(errors) {}

    std::shared_ptr<const ScenePlan> read(Json document) {
        auto plan = std::make_shared<ScenePlan>();
        plan->limits = limits_;
        plan->document = std::move(document);
        plan_ = plan.get();
        // Field errors are reported even when the structure has some too: a file is fixed
        // faster when all of its problems are listed at once.
        if (readTop(plan->document)) checkFields();
        if (errorCount_ > limits_.maxErrors) {
            errors_.push_back(
                {file_, "", "",
                 std::to_string(errorCount_ - limits_.maxErrors) + " more errors not shown"});
        }
        if (errorCount_ > 0) return nullptr;
        return plan;
    }

  private:
    void error(const std::string& pointer, const std::string& object, std::string message) {
        if (++errorCount_ > limits_.maxErrors) return;
        errors_.push_back({file_, pointer, object, std::move(message)});
    }

    // False when the file is not a scene of the format this game reads at all.
    bool readTop(const Json& doc) {
        if (!doc.is_object()) {
            error("/", "", "a scene file is a JSON object {\"format\": 1, \"objects\": [...]}");
            return false;
        }
        for (const auto& [key, value] : doc.items()) {
            if (key != "format" && key != "objects") {
                error("/" + escapePointerPart(key), "", "unknown key \"" + key + "\"");
            }
        }
        auto format = doc.find("format");
        if (format == doc.end()) {
            error("/format", "", "missing \"format\" (this game reads format 1)");
            return false;
        }
        if (!format->is_number_integer() || format->get<std::int64_t>() != 1) {
            error("/format", "",
                  "unsupported format " +
                      format->dump(-1, ' ', false, Json::error_handler_t::replace) +
                      " (this game reads format 1)");
            return false;
        }
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) {
            error("/objects", "", "\"objects\" must be an array of objects");
            return false;
        }
        for (std::size_t i = 0; i < objects->size(); ++i)
            readObject((*objects)[i], "/objects/" + std::to_string(i), -1, 0);
        return true;
    }

    void readObject(const Json& node, const std::string& pointer, int parent, int depth) {
        const std::string parentPath =
            parent >= 0 ? plan_->objects[static_cast<std::size_t>(parent)].path + "/" : "";
        if (plan_->objects.size() >= limits_.maxObjects) {
            if (!objectLimitReported_) {
                error(pointer, "",
                      "more than " + std::to_string(limits_.maxObjects) +
                          " objects is beyond the limit");
            }
            objectLimitReported_ = true;
            return;
        }
        if (!node.is_object()) {
            error(pointer, "", "an object entry is a JSON object, not " + typeOf(node));
            return;
        }

        ObjectPlan o;
        o.parent = parent;
        o.pointer = pointer;
        // The name comes first: every other message names the object by its path.
        auto name = node.find("name");
        std::string shownName = "(unnamed)";
        if (name == node.end()) {
            o.path = parentPath + shownName;
            error(pointer, o.path, "missing \"name\"");
        } else if (!name->is_string() || name->get_ref<const std::string&>().empty()) {
            o.path = parentPath + shownName;
            error(pointer + "/name", o.path, "\"name\" must be a non-empty string");
        } else if (name->get_ref<const std::string&>().size() > limits_.maxNameLength) {
            o.path = parentPath + "(long name)";
            error(pointer + "/name", o.path,
                  "\"name\" is longer than " + std::to_string(limits_.maxNameLength) + " bytes");
        } else {
            o.name = name->get<std::string>();
            o.path = parentPath + o.name;
            if (o.name.find('/') != std::string::npos) {
                error(pointer + "/name", o.path, "a name cannot contain '/' (paths use it)");
            }
        }

        const Json* children = nullptr;
        bool hasRotation = false;
        bool hasQuaternion = false;
        for (const auto& [key, value] : node.items()) {
            const std::string at = pointer + "/" + escapePointerPart(key);
            std::string problem;
            if (key == "name") {
                continue;
            } else if (key == "id") {
                readId(value, at, o.path);
            } else if (key == "tag") {
                if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
                    value.get_ref<const std::string&>().size() > limits_.maxNameLength) {
                    problem = "\"tag\" must be a non-empty string of at most " +
                              std::to_string(limits_.maxNameLength) + " bytes";
                } else {
                    o.tag = value.get<std::string>();
                }
            } else if (key == "active") {
                if (!value.is_boolean()) {
                    problem = "\"active\" must be true or false";
                } else {
                    o.active = value.get<bool>();
                }
            } else if (key == "position") {
                readNumbers<3>(value, &o.position.x, problem);
            } else if (key == "scale") {
                readNumbers<3>(value, &o.scale.x, problem);
            } else if (key == "rotation") {
                hasRotation = true;
                glm::vec3 degrees{0.0f};
                if (readNumbers<3>(value, &degrees.x, problem)) o.eulerDegrees = degrees;
            } else if (key == "quaternion") {
                hasQuaternion = true;
                float q[4] = {0, 0, 0, 1};
                if (readNumbers<4>(value, q, problem)) {
                    const double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] +
                                                    double(q[2]) * q[2] + double(q[3]) * q[3]);
                    if (!(length > 1e-6) || !std::isfinite(length)) {
                        problem = "a quaternion needs a length that is neither zero nor huge";
                    } else {
                        o.rotation = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
                    }
                }
            } else if (key == "components") {
                readComponents(value, at, o);
            } else if (key == "children") {
                if (!value.is_array()) {
                    problem = "\"children\" must be an array of objects";
                } else {
                    children = &value;
                }
            } else {
                problem = "unknown key \"" + key + "\"";
            }
            if (!problem.empty()) error(at, o.path, problem);
        }
        if (hasRotation && hasQuaternion) {
            error(pointer, o.path, "give either \"rotation\" or \"quaternion\", not both");
        }

        const int index = static_cast<int>(plan_->objects.size());
        plan_->paths[o.path].push_back(index);
        plan_->objects.push_back(std::move(o));
        if (!children || children->empty()) return;
        if (depth + 1 > limits_.maxTreeDepth) {
            error(pointer + "/children", plan_->objects.back().path,
                  "children nested deeper than " + std::to_string(limits_.maxTreeDepth) +
                      " levels is beyond the limit");
            return;
        }
        for (std::size_t i = 0; i < children->size(); ++i) {
            readObject((*children)[i], pointer + "/children/" + std::to_string(i), index,
                       depth + 1);
        }
    }

    void readId(const Json& value, const std::string& at, const std::string& path) {
        if (!value.is_string() || !isValidId(value.get_ref<const std::string&>())) {
            error(at, path,
                  "\"id\" must be a string of letters, digits, '_', '-' or '.' (at most " +
                      std::to_string(kMaxIdLength) + ")");
            return;
        }
        const std::string& id = value.get_ref<const std::string&>();
        const int index = static_cast<int>(plan_->objects.size());
        auto [it, added] = plan_->ids.emplace(id, index);
        if (!added) {
            error(at, path,
                  "duplicate id \"" + id + "\" (also used at " +
                      plan_->objects[static_cast<std::size_t>(it->second)].pointer + ")");
        }
    }

    void readComponents(const Json& list, const std::string& at, ObjectPlan& o) {
        if (!list.is_array()) {
            error(at, o.path, "\"components\" must be an array");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            const std::string pointer = at + "/" + std::to_string(i);
            if (!entry.is_object()) {
                error(pointer, o.path, "a component entry is a JSON object, not " + typeOf(entry));
                continue;
            }
            ComponentPlan c;
            c.pointer = pointer;
            bool ok = true;
            for (const auto& [key, value] : entry.items()) {
                const std::string keyAt = pointer + "/" + escapePointerPart(key);
                if (key == "type") {
                    if (!value.is_string()) {
                        error(keyAt, o.path, "\"type\" must be a string");
                        ok = false;
                        continue;
                    }
                    c.type = ComponentRegistry::global().byName(value.get<std::string>());
                    if (!c.type) {
                        error(keyAt, o.path,
                              "unknown component type \"" + value.get<std::string>() + "\"");
                        ok = false;
                    }
                } else if (key == "enabled") {
                    if (!value.is_boolean()) {
                        error(keyAt, o.path, "\"enabled\" must be true or false");
                        ok = false;
                    } else {
                        c.enabled = value.get<bool>();
                    }
                } else if (key == "fields") {
                    if (!value.is_object()) {
                        error(keyAt, o.path, "\"fields\" must be a JSON object");
                        ok = false;
                    } else {
                        c.fields = &value;
                    }
                } else {
                    error(keyAt, o.path, "unknown key \"" + key + "\"");
                    ok = false;
                }
            }
            if (!entry.contains("type")) {
                error(pointer, o.path, "missing \"type\"");
                ok = false;
            }
            if (ok) o.components.push_back(std::move(c));
        }
    }

    // Runs after every object is known, so references may point forward in the file.
    void checkFields() {
        PlanContext ctx(*plan_, nullptr);
        for (const ObjectPlan& o : plan_->objects) {
            for (const ComponentPlan& c : o.components) {
                if (!c.fields) continue;
                for (const auto& [key, value] : c.fields->items()) {
                    const std::string at = c.pointer + "/fields/" + escapePointerPart(key);
                    const FieldDecl* decl = c.type->field(key);
                    if (!decl) {
                        error(at, o.path,
                              c.type->name + " has no field \"" + key + "\" (" +
                                  fieldNames(*c.type) + ")");
                        continue;
                    }
                    std::string problem;
                    if (!decl->read(nullptr, value, ctx, problem)) {
                        error(at, o.path,
                              c.type->name + "." + key + " (" + decl->typeName + "): " + problem);
                    }
                }
            }
        }
    }

    const std::string& file_;
    const SceneLimits& limits_;
    std::vector<SceneError>& errors_;
    ScenePlan* plan_ = nullptr;
    std::size_t errorCount_ = 0;
    bool objectLimitReported_ = false;
};

}  // namespace

std::shared_ptr<const ScenePlan> readScenePlan(Json document, const std::string& file,
                                               const SceneLimits& limits,
                                               std::vector<SceneError>& errors) {
    return SceneReader(file, limits, errors).read(std::move(document));
}

}  // namespace cr
