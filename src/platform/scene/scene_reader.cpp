/*
 * Turns a scene's JSON text into a ScenePlan, a flat list of objects in tree order with the
 * objects of each instanced part expanded in place, or into a list of errors. A reading has two
 * passes: readObject and readInstance call each other to lay out the structure, then checkFields
 * checks the values, once the plan knows which subtrees are built later. The passes share the
 * plan, the current scope_ and running totals of bytes, values and errors. readScenePlan reads a
 * whole scene and falls back to a second reading when its first one cannot use kept text.
 * readWaitingText later appends kept children to the same plan, and the WaitingObjects it returns
 * takes them out again when destroyed.
 */
#include "platform/scene/scene_reader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/asset_ref.h"
#include "platform/scene/bounded_json.h"

namespace cr {

namespace {

using Json = nlohmann::json;
// Keys are compared as string views: their lengths part most of them at once.
using namespace std::string_view_literals;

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
        // Written as a negated range so that a NaN fails too. The test is made on the double
        // because converting one beyond float range is undefined: 1e39 has to be refused before
        // the cast.
        if (!(d >= -kMaxCoordinate && d <= kMaxCoordinate)) {
            error = "[" + std::to_string(i) + "] is out of range";
            return false;
        }
        // Nothing is undone on failure: when [2] is bad, out[0] and out[1] are already set. A
        // caller that must keep its old value reads into a temporary first.
        out[i] = static_cast<float>(d);
    }
    return true;
}

// The empty id fails, and 128 bytes is the longest that passes. '/' has to stay out of the set
// because references such as "@id/id" use it to step into an instance.
bool isValidId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Ends the message about an unknown field: a type with fields a and b gives: its fields: "a", "b".
std::string fieldNames(const ComponentType& type) {
    if (type.fields.empty()) return "it has no fields";
    std::string out = "its fields:";
    for (std::size_t i = 0; i < type.fields.size(); ++i)
        out += (i == 0 ? " \"" : ", \"") + type.fields[i].name + "\"";
    return out;
}

// The type is dereferenced without a test because readComponents drops each entry whose type is
// missing or unknown, so a component in the plan has one.
std::string componentNames(const ObjectPlan& o) {
    if (o.components.empty()) return "it has no components";
    std::string out = "it has:";
    for (std::size_t i = 0; i < o.components.size(); ++i)
        out += (i == 0 ? " " : ", ") + o.components[i].type->name;
    return out;
}

// Serves one call of read or readWaiting: the counts, the copies and the parts already read are
// never reset, so a second reading needs a new reader.
class SceneReader {
  public:
    SceneReader(const std::string& file, const SceneLimits& limits, const PartReader& parts,
                std::vector<SceneError>& errors)
        : file_(file), limits_(limits), parts_(parts), errors_(errors) {}

    // Null with errors; null without errors when waiting text lies inside a subtree that is
    // built with another object's first activation (its "buildOnActivation" came after its
    // "children"): such a file is read again whole, and `text` is given back for that.
    std::shared_ptr<ScenePlan> read(std::string& text, SceneReading reading) {
        auto plan = std::make_shared<ScenePlan>();
        // The plan takes the text before it is parsed, because the kept children lie inside the
        // string that the plan goes on holding.
        plan->source = std::move(text);
        plan->limits = limits_;
        plan->partReader = parts_;
        plan->scopes.emplace_back().file = file_;
        plan_ = plan.get();
        partDocuments_ = plan->parts.get();
        JsonFailure failure;
        std::vector<KeptText> kept;
        if (!parseBoundedJson(plan->source, limits_, plan->document, failure, &values_,
                              reading == SceneReading::WaitingAsText ? &kept : nullptr)) {
            errors_.push_back({file_, failure.pointer, "", failure.message});
            return nullptr;
        }
        // The order matters: readObject uses the number that keptTextIndex gives for a "children"
        // value as the index into plan->waiting.
        for (KeptText& k : kept)
            plan->waiting.emplace_back().kept = std::move(k);
        // The size is taken before the text may be dropped on the next line. Swapping with an
        // empty string gives the memory back, which clear() need not do; with no kept children
        // nothing points into the text any more.
        bytes_ = plan->source.size();
        if (plan->waiting.empty()) std::string().swap(plan->source);
        expandedValues_ = values_;
        openScopes_.push_back(0);
        // Field errors are reported even when the structure has some too: a file is fixed
        // faster when all of its problems are listed at once.
        const bool readable = readTop(plan->document, -1, 0);
        // From here on the scene's own run of objects is closed. markSubtrees comes next because
        // it needs the whole tree, and both the test for mixed waiting text and the reference
        // checks read the laterRoot it sets.
        plan->scopes.front().endObject = plan->objects.size();
        markSubtrees(*plan);
        for (const WaitingText& w : plan->waiting) {
            // The root is still -1 for text whose object was never read, as happens beyond the
            // object limit. Such text has no place in the plan to test.
            if (w.root >= 0 && plan->objects[static_cast<std::size_t>(w.root)].laterRoot >= 0) {
                mixedWaiting_ = true;
                text = std::move(plan->source);
                return nullptr;
            }
        }
        checkWaitingIds();
        if (readable) checkFields();
        // referencesWithCopies moves references_ away, so it runs once and after the field checks
        // that fill it. With an error no plan is returned, and the work would be lost.
        if (errorCount_ == 0) keepLaterReferences(*plan, referencesWithCopies());
        plan->bytesRead = bytes_;
        plan->valuesRead = values_;
        plan->expandedValuesRead = expandedValues_;
        if (!closeErrors()) return nullptr;
        return plan;
    }

    bool mixedWaiting() const { return mixedWaiting_; }

    // The objects of waiting text `index`, read below its object as they would have been read
    // at load, their references resolved against the whole plan.
    std::unique_ptr<WaitingObjects> readWaiting(ScenePlan& plan, std::size_t index) {
        plan_ = &plan;
        // The reference stays valid throughout: the parse below is given no list for kept text, so
        // plan.waiting does not grow, and marked objects inside this text are read in full.
        const WaitingText& w = plan.waiting[index];
        // Made before anything is added to the plan, since it remembers the plan's sizes. On a
        // failed return its destructor removes whatever had been read so far.
        auto objects = std::make_unique<WaitingObjects>(plan, plan.objects.size());
        partDocuments_ = objects->parts.get();
        // Counted as at load: this text's values were counted then, and are again as it is read.
        bytes_ = plan.bytesRead;
        // If 1000 values were read at load and 300 of them lie in this text, the count restarts at
        // 700 and stands at 1000 again after the parse. Only the parts that the text instances
        // come on top.
        values_ = plan.valuesRead - w.kept.values;
        expandedValues_ = plan.expandedValuesRead - w.kept.values;
        JsonFailure failure;
        if (!parseBoundedJson(w.kept.text, limits_, objects->document, failure, &values_)) {
            // Said as a load says a file's JSON faults: by the JSON path, without an object.
            error(w.pointer + "/children" + (failure.pointer == "/" ? "" : failure.pointer), "",
                  failure.message);
            closeErrors();
            return nullptr;
        }
        // Scope 0 is right for all kept text, because parts are parsed without keeping any. It
        // must be on the stack so that a part leading back to the scene's own file is still seen
        // as a cycle.
        openScopes_.push_back(0);
        const nlohmann::json& children = objects->document;
        for (std::size_t i = 0; i < children.size(); ++i) {
            readObject(children[i], w.pointer + "/children/" + std::to_string(i), w.root,
                       w.depth + 1);
        }
        // Marking comes before the checks: reachIntoLaterSubtree judges a reference by the subtree
        // its ends lie in. Only the objects from first() on are checked, as the others were
        // checked at load.
        markWaitingObjects(plan, w.root, objects->first());
        checkFields(objects->first());
        if (!closeErrors()) return nullptr;
        return objects;
    }

  private:
    // A part as read once for all its instances; `doc` is null when it could not be read.
    struct LoadedPart {
        const Json* doc = nullptr;
        std::string file;
        std::size_t values = 0;
        std::string problem;  // why it could not be read, said at each place that instances it
    };

    // Only errors from inside an instance, which have a via, are compared with earlier ones. The
    // key leaves out the via and the object path, since those differ between instances of the same
    // part. A repeat is not counted either.
    void report(SceneError e) {
        // A fault inside a part is the same fault in every instance of it: listed once.
        if (!e.via.empty() &&
            !reported_.insert(e.file + '\n' + e.pointer + '\n' + e.message).second)
            return;
        // Counting goes on after the list is full: with a limit of 20 and 23 faults, 20 are stored
        // and closeErrors adds "3 more errors not shown". The count, not the list, decides whether
        // a plan is returned.
        if (++errorCount_ > limits_.maxErrors) return;
        errors_.push_back(std::move(e));
    }

    // Adds the closing count of errors beyond the limit; false when there were any.
    bool closeErrors() {
        if (errorCount_ > limits_.maxErrors) {
            errors_.push_back(
                {file_, "", "",
                 std::to_string(errorCount_ - limits_.maxErrors) + " more errors not shown"});
        }
        return errorCount_ == 0;
    }

    // Ids are unique in the file, the ones inside waiting text too.
    void checkWaitingIds() {
        const auto& ids = plan_->scopes.front().ids;
        // The views point at the id strings in plan_->waiting, which does not change while this
        // runs.
        std::map<std::string_view, const WaitingText*> seen;
        for (const WaitingText& w : plan_->waiting) {
            if (w.root < 0) continue;
            const std::string& path = plan_->objects[static_cast<std::size_t>(w.root)].path;
            for (const std::string& id : w.kept.ids) {
                auto outside = ids.find(id);
                auto [inside, added] = seen.emplace(id, &w);
                // An id passes when no object already read has it and no other waiting text had it
                // before. With "door" in texts A and B, the error is placed at B and names A. A
                // repeat within one text is left for readId to find when that text is read.
                if (outside == ids.end() && (added || inside->second == &w)) continue;
                error(w.pointer + "/children", path,
                      "duplicate id \"" + id + "\" (also used at " +
                          (outside != ids.end()
                               ? plan_->objects[static_cast<std::size_t>(outside->second)].pointer
                               : inside->second->pointer + "/children") +
                          ")");
            }
        }
    }

    void error(const std::string& pointer, const std::string& object, std::string message) {
        // The file and the via come from scope_, so whoever reports an error must have scope_ set
        // to the file the faulty JSON was written in.
        const ScopePlan& scope = plan_->scopes[static_cast<std::size_t>(scope_)];
        report({scope.file, pointer, object, std::move(message), scope.via});
    }

    // "scenes/play.json: /objects/3/instance", and where that file was instanced in turn.
    std::string placeOf(const std::string& pointer) const {
        const ScopePlan& scope = plan_->scopes[static_cast<std::size_t>(scope_)];
        return scope.file + ": " + pointer +
               (scope.via.empty() ? "" : ", instanced at " + scope.via);
    }

    // False when the file is not a scene of the format this game reads at all.
    // `parent` is the object that instances the file (-1 for the scene).
    bool readTop(const Json& doc, int parent, int depth) {
        if (!doc.is_object()) {
            error("/", "", "a scene file is a JSON object {\"format\": 1, \"objects\": [...]}");
            return false;
        }
        // An unknown key is an error but does not stop the reading. Only a wrong top-level value,
        // format or "objects" makes the result false, because then there is nothing sensible to go
        // on with.
        for (const auto& [key, value] : doc.items()) {
            if (key != "format"sv && key != "objects"sv) {
                error("/" + escapePointerPart(key), "", "unknown key \"" + key + "\"");
            }
        }
        auto format = doc.find("format");
        if (format == doc.end()) {
            error("/format", "", "missing \"format\" (this game reads format 1)");
            return false;
        }
        // A format written as 1.0 is refused, since the parser stores it as a floating-point
        // number. The message dumps the value with the replace handler because the default one
        // throws on a string that is not valid UTF-8.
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
            readObject((*objects)[i], "/objects/" + std::to_string(i), parent, depth);
        return true;
    }

    // "Parent/Path/name", made in one allocation.
    std::string childPath(int parent, std::string_view name) const {
        // A root of the scene, with parent -1, gets its bare name without a leading '/'. The roots
        // of a part have the instancing object as parent, so their paths continue its path.
        std::string path;
        if (parent >= 0) {
            const std::string& above = plan_->objects[static_cast<std::size_t>(parent)].path;
            path.reserve(above.size() + 1 + name.size());
            path.append(above).append(1, '/');
        }
        path.append(name);
        return path;
    }

    // Reads the object's own keys into a local plan, appends it, and only then goes down into its
    // instance and children. This keeps parents before children and each subtree in one unbroken
    // run. A faulty key adds an error but the object is still appended, so that later references
    // and messages can find it.
    void readObject(const Json& node, const std::string& pointer, int parent, int depth) {
        // The message is given once, though each further object comes through here. The flag also
        // stops readInstance from loading more parts.
        if (plan_->objects.size() >= limits_.maxObjects) {
            if (!objectLimitReported_) {
                error(pointer, "",
                      "more than " + std::to_string(limits_.maxObjects) +
                          " objects (counting every instance's objects) is beyond the limit");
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
        // The name comes first: every other message names the object by its path.
        auto name = node.find("name");
        std::string shownName = "(unnamed)";
        if (name == node.end()) {
            o.path = childPath(parent, shownName);
            error(pointer, o.path, "missing \"name\"");
        } else if (!name->is_string() || name->get_ref<const std::string&>().empty()) {
            o.path = childPath(parent, shownName);
            error(pointer + "/name", o.path, "\"name\" must be a non-empty string");
        } else if (name->get_ref<const std::string&>().size() > limits_.maxNameLength) {
            o.path = childPath(parent, "(long name)");
            error(pointer + "/name", o.path,
                  "\"name\" is longer than " + std::to_string(limits_.maxNameLength) + " bytes");
        } else {
            o.name = name->get<std::string>();
            o.path = childPath(parent, o.name);
            if (o.name.find('/') != std::string::npos) {
                error(pointer + "/name", o.path, "a name cannot contain '/' (paths use it)");
            }
        }

        const Json* children = nullptr;
        int waitingText = -1;
        const Json* instance = nullptr;
        const Json* overrides = nullptr;
        bool hasRotation = false;
        bool hasQuaternion = false;
        for (const auto& [key, value] : node.items()) {
            // Built only where it is kept or said: most keys need no pointer of their own.
            const auto at = [&pointer, &part = key] {
                return pointer + "/" + escapePointerPart(part);
            };
            std::string problem;
            if (key == "name"sv) {
                continue;
            } else if (key == "id"sv) {
                // Only an object with an id needs its JSON path later: the messages about
                // duplicate ids quote where the id was first used.
                o.pointer = pointer;
                readId(value, at(), o.path);
            } else if (key == "tag"sv) {
                if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
                    value.get_ref<const std::string&>().size() > limits_.maxNameLength) {
                    problem = "\"tag\" must be a non-empty string of at most " +
                              std::to_string(limits_.maxNameLength) + " bytes";
                } else {
                    o.tag = value.get<std::string>();
                }
            } else if (key == "active"sv) {
                if (!value.is_boolean()) {
                    problem = "\"active\" must be true or false";
                } else {
                    o.active = value.get<bool>();
                }
            } else if (key == "buildOnActivation"sv) {
                if (!value.is_boolean()) {
                    problem = "\"buildOnActivation\" must be true or false";
                } else {
                    o.buildOnActivation = value.get<bool>();
                }
            } else if (key == "position"sv) {
                // A glm::vec3 holds x, y and z one after the other, so a pointer to x serves as
                // the three floats that readNumbers fills.
                readNumbers<3>(value, &o.position.x, problem);
            } else if (key == "scale"sv) {
                readNumbers<3>(value, &o.scale.x, problem);
            } else if (key == "rotation"sv) {
                hasRotation = true;
                glm::vec3 degrees{0.0f};
                if (readNumbers<3>(value, &degrees.x, problem)) o.eulerDegrees = degrees;
            } else if (key == "quaternion"sv) {
                hasQuaternion = true;
                float q[4] = {0, 0, 0, 1};
                if (readNumbers<4>(value, q, problem)) {
                    const double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] +
                                                    double(q[2]) * q[2] + double(q[3]) * q[3]);
                    if (!(length > 1e-6) || !std::isfinite(length)) {
                        problem = "a quaternion needs a length that is neither zero nor huge";
                    } else {
                        // The file gives x, y, z, w, while the glm constructor takes w first. For
                        // example, [0, 0, 0, 2] becomes quat(2, 0, 0, 0) and is normalized to the
                        // identity.
                        o.rotation = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
                    }
                }
            } else if (key == "components"sv) {
                readComponents(value, at(), o);
            } else if (key == "instance"sv) {
                // Only noted here. The part's objects need this object's index, and the overrides
                // need the part's objects, so both wait until the loop is over and the order of
                // keys in the entry does not matter.
                instance = &value;
            } else if (key == "overrides"sv) {
                overrides = &value;
            } else if (key == "children"sv) {
                if (keptTextIndex(value) >= 0) {
                    waitingText = keptTextIndex(value);
                } else if (!value.is_array()) {
                    problem = "\"children\" must be an array of objects";
                } else {
                    children = &value;
                }
            } else {
                problem = "unknown key \"" + key + "\"";
            }
            if (!problem.empty()) error(at(), o.path, problem);
        }
        if (hasRotation && hasQuaternion) {
            error(pointer, o.path, "give either \"rotation\" or \"quaternion\", not both");
        }

        const int index = static_cast<int>(plan_->objects.size());
        // Ties the kept text to its object, now that the index is known: readWaiting hangs the
        // children below root, at depth + 1, and names the second child of "/objects/3" as
        // "/objects/3/children/1".
        if (waitingText >= 0) {
            WaitingText& w = plan_->waiting[static_cast<std::size_t>(waitingText)];
            w.root = index;
            w.depth = depth;
            w.pointer = pointer;
            o.waitingText = waitingText;
        }
        // After this, o is empty and must not be used. The calls below append to the same vector
        // and may move its elements, so the object is passed on by index and not by reference.
        plan_->objects.push_back(std::move(o));
        // The order is fixed: overrides resolve against objects that readInstance has just placed,
        // and the object's own children follow after the part's scope is closed, so they stay out
        // of that scope's run.
        if (instance) readInstance(*instance, pointer + "/instance", index, depth);
        if (overrides) readOverrides(*overrides, pointer + "/overrides", index, instance);
        if (!children || children->empty()) return;
        // Roots of the scene have depth 0, so with a limit of 8 an object at depth 8 is still read
        // but its children are refused. The limit also bounds how deep this function calls itself.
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

    // The part's root objects become children of the instancing object, in a scope of their own.
    void readInstance(const Json& value, const std::string& at, int index, int depth) {
        const std::string path = plan_->objects[static_cast<std::size_t>(index)].path;
        if (!value.is_string() || !isSafeAssetName(value.get_ref<const std::string&>())) {
            error(at, path,
                  "\"instance\" names a part file inside the scenes folder without \".json\", "
                  "e.g. \"parts/fence\"");
            return;
        }
        if (objectLimitReported_) return;  // nothing more is read once the objects are too many
        const std::string& name = value.get_ref<const std::string&>();
        const LoadedPart* part = loadPart(name, at, path);
        // When the instance is refused, here or below, the object's `instance` stays -1.
        // readOverrides takes that as already reported and says nothing more.
        if (!part) return;
        std::string cycle;
        bool cycles = false;
        // Only the files now open are compared, from the scene down to this one, so a part may be
        // used many times side by side. If a instances b and b instances a, the message lists the
        // scene, a, b and a again.
        for (int open : openScopes_) {
            const std::string& file = plan_->scopes[static_cast<std::size_t>(open)].file;
            cycle += file + " -> ";
            cycles = cycles || file == part->file;
        }
        if (cycles) {
            error(at, path, "\"" + name + "\" makes an instance cycle: " + cycle + part->file);
            return;
        }
        // The scene itself is on the stack, so its size is 1 while the scene's own objects are
        // read. With a limit of 2, a part within a part is accepted (size 2) and a third level is
        // refused (size 3).
        if (openScopes_.size() > static_cast<std::size_t>(limits_.maxInstanceDepth)) {
            error(at, path,
                  "instances nested deeper than " + std::to_string(limits_.maxInstanceDepth) +
                      " levels is beyond the limit");
            return;
        }
        if (depth + 1 > limits_.maxTreeDepth) {
            error(at, path,
                  "the part's objects would nest deeper than " +
                      std::to_string(limits_.maxTreeDepth) + " levels, beyond the limit");
            return;
        }
        // Every instance is checked in full, so it costs the part's values again: the work of
        // reading a scene stays bounded however often a part is instanced.
        if (expandedValues_ + part->values > limits_.maxJsonValues) {
            error(at, path,
                  "instancing \"" + name + "\" (" + std::to_string(part->values) +
                      " JSON values) takes the scene, counting every instance, beyond the limit "
                      "of " +
                      std::to_string(limits_.maxJsonValues) + " JSON values");
            return;
        }
        // A scene of 400 values with three instances of a part of 100 ends with expandedValues_ at
        // 700, while values_ is 500 because the part was parsed once.
        expandedValues_ += part->values;
        const int scope = static_cast<int>(plan_->scopes.size());
        // This reference is good only until the part is read, because nested instances may grow
        // the vector; the end of the run is therefore set through the index. The via is made
        // before scope_ changes, since placeOf describes a place in the file that scope_ names.
        ScopePlan& placed = plan_->scopes.emplace_back();
        placed.file = part->file;
        placed.via = placeOf(at);
        // For an instancing object at "Yard/Fence" this is 11, so "Yard/Fence/Post" is "Post" when
        // seen from the part's roots.
        placed.pathStart = path.size() + 1;
        placed.firstObject = plan_->objects.size();
        plan_->objects[static_cast<std::size_t>(index)].instance = scope;
        const int outer = scope_;
        scope_ = scope;
        openScopes_.push_back(scope);
        // The depth belongs to the key because the depth limits may refuse at one level what they
        // allowed at a higher one.
        const auto key = std::make_pair(name, depth);
        auto copy = copies_.find(key);
        if (copy == copies_.end() || !placeCopy(copy->second, index, scope)) {
            const std::size_t first = plan_->objects.size();
            // Taken before the reading so that a change shows a fault in the part. In the same
            // way, the scope just made still being the last one shows that the part instanced
            // nothing itself.
            const std::size_t errorsBefore = errorCount_;
            readTop(*part->doc, index, depth + 1);
            // A part read without a fault and without instances of its own reads the same way
            // at every place of the same depth: later instances copy this reading.
            if (copy == copies_.end() && errorCount_ == errorsBefore && !objectLimitReported_ &&
                plan_->scopes.size() == static_cast<std::size_t>(scope) + 1)
                copies_.emplace(key, keepCopy(first, index, scope));
        }
        plan_->scopes[static_cast<std::size_t>(scope)].endObject = plan_->objects.size();
        openScopes_.pop_back();
        scope_ = outer;
    }

    // A part's objects as one instance read them, before that instance's overrides, with
    // parents and paths relative to the instancing object.
    struct PartCopy {
        // Parent -1: the instancing object. Paths are left empty (see `paths`) and the field
        // sets carry no JSON paths: a copy's values are never checked again.
        std::vector<ObjectPlan> objects;
        std::vector<std::string> paths;  // each object's path from the instancing object
        std::map<std::string, int, std::less<>> ids;
        int read = 0;       // where the reading it copies begins in the plan
        int readScope = 0;  // and the instance that reading was made for
    };

    // A copy's objects [at, at + count) as placed, and the reading [read, read + count) it copies.
    struct PlacedCopy {
        int read = 0;
        int at = 0;
        int count = 0;
        int readScope = 0;
        int scope = 0;
    };

    // Runs straight after the reading, while the objects from `first` to the end of the plan are
    // exactly the part's. Indexes are made relative so that placeCopy can add any new starting
    // point.
    PartCopy keepCopy(std::size_t first, int index, int scope) {
        PartCopy copy;
        copy.read = static_cast<int>(first);
        copy.readScope = scope;
        const ScopePlan& placed = plan_->scopes[static_cast<std::size_t>(scope)];
        copy.objects.assign(plan_->objects.begin() + static_cast<std::ptrdiff_t>(first),
                            plan_->objects.end());
        copy.paths.reserve(copy.objects.size());
        for (ObjectPlan& o : copy.objects) {
            // With the instancing object at 7 and the part's first object at 8, parent 7 becomes
            // -1 and parent 9 becomes 1.
            o.parent = o.parent == index ? -1 : o.parent - static_cast<int>(first);
            // The min is needed because substr throws when its start lies beyond the end of the
            // string.
            copy.paths.push_back(o.path.substr(std::min(placed.pathStart, o.path.size())));
            o.path.clear();
            for (ComponentPlan& c : o.components) {
                for (FieldSet& set : c.fieldSets) {
                    set.pointer.clear();
                    set.checkedWithFirst = true;
                }
            }
        }
        for (const auto& [id, at] : placed.ids)
            copy.ids.emplace(id, at - static_cast<int>(first));
        return copy;
    }

    // Places a copied reading of a part under the object `index`, in the instance's `scope`.
    // False when the copy would pass the object limit: reading the part says where.
    bool placeCopy(const PartCopy& copy, int index, int scope) {
        // Tested before anything is appended, so the plan is unchanged when the caller goes on to
        // read the part in full.
        if (plan_->objects.size() + copy.objects.size() > limits_.maxObjects) return false;
        const int first = static_cast<int>(plan_->objects.size());
        const std::string prefix = plan_->objects[static_cast<std::size_t>(index)].path + "/";
        plan_->objects.reserve(plan_->objects.size() + copy.objects.size());
        for (std::size_t k = 0; k < copy.objects.size(); ++k) {
            const ObjectPlan& kept = copy.objects[k];
            ObjectPlan& o = plan_->objects.emplace_back(kept);
            // Placed under object 19 with its first object at 20, a kept parent of 1 becomes 21
            // and -1 becomes 19.
            o.parent = kept.parent < 0 ? index : kept.parent + first;
            o.path.reserve(prefix.size() + copy.paths[k].size());
            o.path.append(prefix).append(copy.paths[k]);
            for (ComponentPlan& c : o.components) {
                for (FieldSet& set : c.fieldSets)
                    set.scope = scope;
            }
        }
        // The ids go into the new instance's own scope. The field sets above were moved to it too,
        // so that "@id" in a copy finds the copy's object and not the one of the first reading.
        ScopePlan& placed = plan_->scopes[static_cast<std::size_t>(scope)];
        for (const auto& [id, at] : copy.ids)
            placed.ids.emplace(id, at + first);
        copiesPlaced_.push_back(
            {copy.read, first, static_cast<int>(copy.objects.size()), copy.readScope, scope});
        return true;
    }

    // Reads each part file once, counting it against the scene's byte and value limits.
    const LoadedPart* loadPart(const std::string& name, const std::string& at,
                               const std::string& path) {
        // The entry stays in the map even when the part fails, so a bad file is not read again.
        // Map entries do not move as others are added, so the pointer returned stays valid while
        // nested parts are loaded.
        auto [it, added] = partsRead_.try_emplace(name);
        LoadedPart& part = it->second;
        if (!added) {
            // No document and no problem means that the file was read but its JSON was faulty.
            // That was reported in the part's own file the first time, so further instances stay
            // silent.
            if (!part.doc && !part.problem.empty()) error(at, path, part.problem);
            return part.doc ? &part : nullptr;
        }
        PartText text;
        std::string problem;
        if (!parts_) {
            part.problem = "this scene cannot instance parts: it was not read from a scenes folder";
        } else if (!parts_(name, limits_.maxFileBytes, text, problem)) {
            // The byte limit holds for all files together: with a limit of 1000 and 900 bytes
            // already read, a part of 200 is refused although it would fit alone. A refused part
            // adds nothing to bytes_.
            part.problem = "part \"" + name + "\": " + problem;
        } else if (bytes_ + text.text.size() > limits_.maxFileBytes) {
            part.problem = "part \"" + name + "\" (" + text.file + ", " +
                           std::to_string(text.text.size()) + " bytes) takes the scene's files " +
                           "beyond the limit of " + std::to_string(limits_.maxFileBytes) + " bytes";
        }
        if (!part.problem.empty()) {
            error(at, path, part.problem);
            return nullptr;
        }
        part.file = text.file;
        bytes_ += text.text.size();
        Json doc;
        JsonFailure failure;
        const std::size_t valuesBefore = values_;
        if (!parseBoundedJson(text.text, limits_, doc, failure, &values_)) {
            // Reported directly because error() would name the instancing file: the part has no
            // scope yet, and the JSON path belongs to the part's file.
            report({part.file, failure.pointer, "", failure.message, placeOf(at)});
            return nullptr;
        }
        // The parse adds to the running total, so the difference is the part's own size: from 500
        // to 620 makes 120. Each instance is charged this amount.
        part.values = values_ - valuesBefore;
        // The document is moved to its final place before pointers into it are taken. The field
        // sets of each instance point into this one document, and the map keeps it where it is as
        // more parts are added.
        part.doc = &partDocuments_->emplace(name, std::move(doc)).first->second;
        return &part;
    }

    // {"@ref in the part": {"ComponentType": {"field": value}}}: field values laid over the
    // part's own. Their references resolve in this file, as everything written here does.
    void readOverrides(const Json& value, const std::string& at, int index, bool hasInstance) {
        const std::string path = plan_->objects[static_cast<std::size_t>(index)].path;
        if (!hasInstance) {
            error(at, path, "\"overrides\" needs an \"instance\" to apply to");
            return;
        }
        if (!value.is_object()) {
            error(at, path,
                  "\"overrides\" is a JSON object {\"@id\": {\"ComponentType\": {\"field\": "
                  "value}}}");
            return;
        }
        const int scope = plan_->objects[static_cast<std::size_t>(index)].instance;
        if (scope < 0) return;  // the instance was refused and said why
        for (const auto& [key, byType] : value.items()) {
            const std::string keyAt = at + "/" + escapePointerPart(key);
            std::string problem;
            // The key is looked up in the part's scope, where its ids and paths are defined, while
            // the values below it get scope_, the file that wrote the override.
            const int target = resolveReference(*plan_, scope, key, problem);
            if (target < 0) {
                error(keyAt, path,
                      "no object to override in " +
                          plan_->scopes[static_cast<std::size_t>(scope)].file + ": " + problem);
                continue;
            }
            ObjectPlan& t = plan_->objects[static_cast<std::size_t>(target)];
            if (!byType.is_object()) {
                error(keyAt, t.path,
                      "an override is a JSON object {\"ComponentType\": {\"field\": value}}");
                continue;
            }
            for (const auto& [typeName, fields] : byType.items()) {
                const std::string typeAt = keyAt + "/" + escapePointerPart(typeName);
                const ComponentType* type = ComponentRegistry::global().byName(typeName);
                // Finds the first component of the type: when an object has two of the same type,
                // an override reaches only the first.
                auto component =
                    std::find_if(t.components.begin(), t.components.end(),
                                 [&](const ComponentPlan& c) { return c.type == type; });
                if (!type) {
                    error(typeAt, t.path, "unknown component type \"" + typeName + "\"");
                } else if (component == t.components.end()) {
                    error(typeAt, t.path,
                          "no " + typeName + " component to override (" + componentNames(t) + ")");
                } else if (!fields.is_object()) {
                    error(typeAt, t.path, "the fields to override are a JSON object");
                } else {
                    // Appended after the values already there, so it is applied later and wins.
                    // checkedWithFirst keeps its default of false, so an override is checked even
                    // when the object it lands on came from a copied reading.
                    component->fieldSets.push_back({&fields, typeAt, scope_});
                }
            }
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
        // The object is not in the plan yet. Its index will be the current size because readObject
        // appends it before reading anything below it, and that order must not change.
        const int index = static_cast<int>(plan_->objects.size());
        // emplace leaves an existing entry alone, so on a duplicate the id keeps naming its first
        // object, whose JSON path the message quotes.
        auto [it, added] = plan_->scopes[static_cast<std::size_t>(scope_)].ids.emplace(id, index);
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
        o.components.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            const std::string pointer = at + "/" + std::to_string(i);
            if (!entry.is_object()) {
                error(pointer, o.path, "a component entry is a JSON object, not " + typeOf(entry));
                continue;
            }
            ComponentPlan c;
            // One fault is enough to drop the entry, but its other keys are still read so that all
            // its faults are listed together.
            bool ok = true;
            for (const auto& [key, value] : entry.items()) {
                const auto keyAt = [&pointer, &part = key] {
                    return pointer + "/" + escapePointerPart(part);
                };
                if (key == "type"sv) {
                    if (!value.is_string()) {
                        error(keyAt(), o.path, "\"type\" must be a string");
                        ok = false;
                        continue;
                    }
                    c.type = ComponentRegistry::global().byName(value.get<std::string>());
                    if (!c.type) {
                        error(keyAt(), o.path,
                              "unknown component type \"" + value.get<std::string>() + "\"");
                        ok = false;
                    }
                } else if (key == "enabled"sv) {
                    if (!value.is_boolean()) {
                        error(keyAt(), o.path, "\"enabled\" must be true or false");
                        ok = false;
                    } else {
                        c.enabled = value.get<bool>();
                    }
                } else if (key == "fields"sv) {
                    if (!value.is_object()) {
                        error(keyAt(), o.path, "\"fields\" must be a JSON object");
                        ok = false;
                    } else {
                        // The component's own values form its first field set, and overrides are
                        // added behind it. The pointer leads into the parsed document, which must
                        // neither move nor be freed while the plan uses it.
                        c.fieldSets.push_back({&value, keyAt(), scope_});
                    }
                } else {
                    error(keyAt(), o.path, "unknown key \"" + key + "\"");
                    ok = false;
                }
            }
            // Looks for the key rather than at c.type: a type that is unknown or not a string
            // leaves c.type null as well, but has already been reported.
            if (!entry.contains("type")) {
                error(pointer, o.path, "missing \"type\"");
                ok = false;
            }
            if (ok) o.components.push_back(std::move(c));
        }
    }

    // Runs after every object is known, so references may point forward in the file.
    void checkFields(std::size_t first = 0) {
        for (std::size_t i = first; i < plan_->objects.size(); ++i) {
            const ObjectPlan& o = plan_->objects[i];
            for (const ComponentPlan& c : o.components) {
                for (const FieldSet& set : c.fieldSets) {
                    if (!set.checkedWithFirst) checkFieldSet(static_cast<int>(i), c, set);
                }
            }
        }
    }

    // The references checked, and those of each copied part reading: the same as in the
    // reading it copies, moved to the copy's objects. A part names only its own objects.
    std::vector<PlanReference> referencesWithCopies() {
        std::vector<PlanReference> all = std::move(references_);
        // Sorted by the object that makes the reference, so that those of one part reading lie
        // together and lower_bound finds where they start.
        std::sort(all.begin(), all.end(),
                  [](const PlanReference& a, const PlanReference& b) { return a.from < b.from; });
        std::vector<PlanReference> copied;
        for (const PlacedCopy& placed : copiesPlaced_) {
            // If the reading began at 8 and the copy at 20, the shift is 12, and a reference from
            // 9 to 11 becomes one from 21 to 23. The copies are collected apart, since growing
            // `all` here would invalidate the iterator and break the sorted order.
            const int delta = placed.at - placed.read;
            auto it =
                std::lower_bound(all.begin(), all.end(), placed.read,
                                 [](const PlanReference& r, int from) { return r.from < from; });
            for (; it != all.end() && it->from < placed.read + placed.count; ++it) {
                const bool inside = it->to >= placed.read && it->to < placed.read + placed.count;
                // An override that the instancing file laid on the first instance is also made
                // from one of the part's objects, but it has the outer scope. It belongs to that
                // instance alone, so it is not repeated for the copies.
                if (inside && it->scope == placed.readScope)
                    copied.push_back({it->from + delta, it->to + delta, placed.scope, it->ref});
            }
        }
        all.insert(all.end(), std::make_move_iterator(copied.begin()),
                   std::make_move_iterator(copied.end()));
        return all;
    }

    void checkFieldSet(int index, const ComponentPlan& c, const FieldSet& set) {
        const ObjectPlan& o = plan_->objects[static_cast<std::size_t>(index)];
        // Messages and references follow the file the values were written in: a bad override is
        // reported in the instancing file, although the object belongs to the part.
        scope_ = set.scope;
        PlanContext ctx(*plan_, set.scope, nullptr);
        ctx.recordReferences(index, &references_);
        for (const auto& [key, value] : set.fields->items()) {
            const auto at = [&set, &part = key] {
                return set.pointer + "/" + escapePointerPart(part);
            };
            const FieldDecl* decl = c.type->field(key);
            if (!decl) {
                error(at(), o.path,
                      c.type->name + " has no field \"" + key + "\" (" + fieldNames(*c.type) + ")");
                continue;
            }
            std::string problem;
            // Marks where this field's references begin, so that one reaching into a subtree built
            // later is reported against the field that holds it.
            const std::size_t referencesBefore = references_.size();
            // There is no component to fill and the context has no entities, so the value is only
            // checked here. The references it resolves are recorded through ctx.
            if (!decl->read(nullptr, value, ctx, problem)) {
                error(at(), o.path,
                      c.type->name + "." + key + " (" + decl->typeName + "): " + problem);
            }
            for (std::size_t r = referencesBefore; r < references_.size(); ++r) {
                const std::string reach = reachIntoLaterSubtree(*plan_, references_[r]);
                if (!reach.empty()) error(at(), o.path, c.type->name + "." + key + ": " + reach);
            }
        }
    }

    // These four are borrowed from the caller and must outlive the reader.
    const std::string& file_;
    const SceneLimits& limits_;
    const PartReader& parts_;
    std::vector<SceneError>& errors_;
    ScenePlan* plan_ = nullptr;
    PartDocuments* partDocuments_ = nullptr;  // where the parts read go
    bool mixedWaiting_ = false;
    int scope_ = 0;                // the file placement being read
    std::vector<int> openScopes_;  // the scene and the instances being read inside it
    std::map<std::string, LoadedPart, std::less<>> partsRead_;
    std::size_t bytes_ = 0;           // of every file read
    std::size_t values_ = 0;          // JSON values of every file read
    std::size_t expandedValues_ = 0;  // the same with each part counted once per instance
    std::map<std::pair<std::string, int>, PartCopy> copies_;  // by part name and depth
    std::set<std::string> reported_;
    std::vector<PlanReference> references_;  // every reference the field checks resolved
    std::vector<PlacedCopy> copiesPlaced_;
    std::size_t errorCount_ = 0;
    bool objectLimitReported_ = false;
};

}  // namespace

std::shared_ptr<ScenePlan> readScenePlan(std::string text, const std::string& file,
                                         const SceneLimits& limits, const PartReader& parts,
                                         std::vector<SceneError>& errors, SceneReading reading) {
    if (reading == SceneReading::WaitingAsText) {
        // The first attempt collects its errors apart. If it finds mixed waiting text they are
        // dropped, since the second reading would report the same faults again. read has put the
        // text back by then, and a fresh reader starts with clean counts.
        std::vector<SceneError> found;
        SceneReader reader(file, limits, parts, found);
        std::shared_ptr<ScenePlan> plan = reader.read(text, reading);
        if (!reader.mixedWaiting()) {
            errors.insert(errors.end(), found.begin(), found.end());
            return plan;
        }
    }
    return SceneReader(file, limits, parts, errors).read(text, SceneReading::Everything);
}

// Remembers how long the plan's lists are before the text is read, so that the destructor can cut
// them back. The plan is held by reference and must outlive this object.
WaitingObjects::WaitingObjects(ScenePlan& plan, std::size_t first)
    : plan_(plan),
      first_(first),
      scopes_(plan.scopes.size()),
      rootScopeEnd_(plan.scopes.front().endObject) {
    // The scene's own file takes the new objects in: its paths reach them while they are read
    // and built (a file still being read is searched afresh each time).
    plan.scopes.front().endObject = ScopePlan::kOpen;
}

// Puts the plan back as it was before the text was read: ids of objects from first_ on, scopes and
// objects all go. As the lists are cut to remembered lengths, two of these on one plan must be
// destroyed in the reverse order of their making.
WaitingObjects::~WaitingObjects() {
    std::erase_if(plan_.scopes.front().ids,
                  [&](const auto& id) { return static_cast<std::size_t>(id.second) >= first_; });
    plan_.scopes.front().endObject = rootScopeEnd_;
    plan_.scopes.resize(scopes_);
    plan_.objects.erase(plan_.objects.begin() + static_cast<std::ptrdiff_t>(first_),
                        plan_.objects.end());
    releaseDocument(document);
}

// Works with the limits and the part reader stored in the plan at load. On a fault the result is
// null, the errors are filled, and the plan's objects, ids and scopes are as they were before the
// call.
std::unique_ptr<WaitingObjects> readWaitingText(ScenePlan& plan, std::size_t index,
                                                std::vector<SceneError>& errors) {
    // A copy: reading adds scopes to the plan.
    const std::string file = plan.scopes.front().file;
    return SceneReader(file, plan.limits, plan.partReader, errors).readWaiting(plan, index);
}

}  // namespace cr
