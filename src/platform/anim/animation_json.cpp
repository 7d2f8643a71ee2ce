/*
 * Reads a set of animation clips from JSON and checks it strictly on the way. The text passes a
 * size limit and a nesting limit before the parser sees it; then ClipSetReader walks the parsed
 * tree from file to clip to track to key, filling the output as it goes. Each step carries the
 * path of the value it reads, so an error can name the exact place, such as
 * "clips[0].tracks[2].target". The first failure stops the walk, and the clips read up to then are
 * thrown away.
 */
#include "platform/anim/animation_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/json_syntax.h"
#include "platform/storage/durable_file.h"

namespace cr {

namespace {

using Json = nlohmann::json;

constexpr int kMaxDepth = 32;  // the format itself nests 7 deep

// Rejects absurd nesting before the parser builds it.
bool nestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    // Brackets inside strings are text, not nesting, so they must not be counted.
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character; otherwise the quote in \" would seem to end the
                // string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the depth below zero. That does no harm here,
            // because the parser rejects such text at the stray bracket.
            --depth;
        }
    }
    return true;
}

// Only listens for the parser's error, to report where the text stops being JSON.
std::string indexed(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// At the top level the path is empty and the name stands alone: "clips", not ".clips".
std::string member(const std::string& path, const char* name) {
    return path.empty() ? std::string(name) : path + "." + name;
}

// One reader serves one parse. Its read methods return false once an error has been recorded, and
// callers must then return at once. It keeps only a view of the source name and a reference to the
// limits, so both must outlive it.
class ClipSetReader {
  public:
    ClipSetReader(std::string_view source, const ClipSetLimits& limits)
        : source_(source), limits_(limits) {}

    const std::string& error() const { return error_; }

    // Keeps the first message only, and returns false so that a check can report and leave in one
    // statement.
    bool fail(const std::string& path, const std::string& message) {
        if (error_.empty()) {
            error_ =
                std::string(source_) + ": " + (path.empty() ? "top level" : path) + ": " + message;
        }
        return false;
    }

    bool readFile(const Json& root, std::vector<AnimationClip>& out) {
        if (!root.is_object()) return fail("", expected("an object", root));
        if (!onlyFields(root, "", {"version", "clips"})) return false;
        if (const Json* version = find(root, "version")) {
            // The version may be left out, but if given it must be an integer: 1.0 parses as a
            // floating-point number and is refused.
            if (!version->is_number_integer() || version->get<long long>() != 1) {
                return fail("version", "unsupported version (only 1 is known)");
            }
        }
        const Json* clips = require(root, "", "clips");
        if (clips == nullptr) return false;
        if (!clips->is_array()) return fail("clips", expected("an array", *clips));
        // Checked before the resize below, so the limit also bounds how many clips are allocated.
        // An empty list is accepted here, unlike a clip's track list.
        if (clips->size() > limits_.maxClips) {
            return fail("clips", "more than " + std::to_string(limits_.maxClips) + " clips");
        }
        std::set<std::string, std::less<>> names;
        out.resize(clips->size());
        for (std::size_t i = 0; i < clips->size(); ++i) {
            const std::string path = indexed("clips", i);
            if (!readClip((*clips)[i], path, out[i])) return false;
            if (!names.insert(out[i].name).second) {
                return fail(member(path, "name"), "a second clip named '" + out[i].name + "'");
            }
        }
        return true;
    }

  private:
    bool readClip(const Json& j, const std::string& path, AnimationClip& clip) {
        if (!j.is_object()) return fail(path, expected("an object", j));
        if (!onlyFields(j, path, {"name", "length", "wrap", "tracks"})) return false;
        if (!readName(j, path, "name", false, clip.name)) return false;

        // The length must be known before the tracks are read, because key times are checked
        // against it.
        const Json* length = require(j, path, "length");
        if (length == nullptr || !readNumber(*length, member(path, "length"), clip.length)) {
            return false;
        }
        // This tests the value after its conversion to float, so a tiny length such as 1e-60,
        // which becomes 0, is refused too.
        if (!(clip.length > 0.0f) || clip.length > limits_.maxLength) {
            return fail(member(path, "length"),
                        "must be above 0 and at most " + number(limits_.maxLength) + " seconds");
        }

        clip.wrap = WrapMode::Loop;
        if (const Json* wrap = find(j, "wrap")) {
            const std::string wrapPath = member(path, "wrap");
            if (!wrap->is_string()) return fail(wrapPath, expected("\"loop\" or \"hold\"", *wrap));
            const auto& w = wrap->get_ref<const std::string&>();
            if (w == "loop") {
                clip.wrap = WrapMode::Loop;
            } else if (w == "hold") {
                clip.wrap = WrapMode::Hold;
            } else {
                return fail(wrapPath, "unknown wrap mode '" + w + "' (use \"loop\" or \"hold\")");
            }
        }

        const Json* tracks = require(j, path, "tracks");
        if (tracks == nullptr) return false;
        const std::string tracksPath = member(path, "tracks");
        if (!tracks->is_array()) return fail(tracksPath, expected("an array", *tracks));
        if (tracks->empty()) return fail(tracksPath, "a clip needs at least one track");
        if (tracks->size() > limits_.maxTracksPerClip) {
            return fail(tracksPath,
                        "more than " + std::to_string(limits_.maxTracksPerClip) + " tracks");
        }
        clip.tracks.resize(tracks->size());
        // Targets are unique within a clip, so findTrack has only one possible match. Two clips
        // may still use the same target.
        std::set<std::string, std::less<>> targets;
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            const std::string trackPath = indexed(tracksPath, i);
            AnimationTrack& track = clip.tracks[i];
            if (!readTrack((*tracks)[i], trackPath, clip.length, track)) return false;
            if (!targets.insert(track.target).second) {
                return fail(member(trackPath, "target"),
                            "a second track for '" + track.target + "'");
            }
        }
        return true;
    }

    bool readTrack(const Json& j, const std::string& path, float length, AnimationTrack& track) {
        if (!j.is_object()) return fail(path, expected("an object", j));
        if (!onlyFields(j, path, {"target", "position", "rotation"})) return false;
        if (!readName(j, path, "target", true, track.target)) return false;
        if (!validTarget(track.target)) {
            return fail(
                member(path, "target"),
                "'" + track.target + "' has an empty part (leading, trailing or double '/')");
        }
        const Json* positions = find(j, "position");
        const Json* rotations = find(j, "rotation");
        if (positions != nullptr &&
            !readKeys(*positions, member(path, "position"), length, track.positions)) {
            return false;
        }
        if (rotations != nullptr &&
            !readKeys(*rotations, member(path, "rotation"), length, track.rotations)) {
            return false;
        }
        // An empty key array counts as no keys, so "position": [] passes only when there are
        // rotation keys.
        if (track.positions.empty() && track.rotations.empty()) {
            return fail(path, "a track needs position or rotation keys");
        }
        return true;
    }

    // The key type picks the readKey overload; the count, range and order rules are shared by
    // positions and rotations.
    template <class Key>
    bool readKeys(const Json& j, const std::string& path, float length, std::vector<Key>& keys) {
        if (!j.is_array()) return fail(path, expected("an array of keys", j));
        if (j.size() > limits_.maxKeysPerTrack) {
            return fail(path, "more than " + std::to_string(limits_.maxKeysPerTrack) + " keys");
        }
        keys.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string keyPath = indexed(path, i);
            if (!readKey(j[i], keyPath, keys[i])) return false;
            const float t = keys[i].time;
            // Both ends are allowed. Time and length are rounded to float in the same way, so a
            // key written with the same number as the length passes.
            if (t < 0.0f || t > length) {
                return fail(
                    member(keyPath, "t"),
                    "time " + number(t) + " is outside the clip [0, " + number(length) + "]");
            }
            // Sampling relies on this order: its binary search needs sorted times, and strictly
            // rising ones keep the span between two keys above zero. The comparison is on floats,
            // so 0.1 and 0.1000000001 count as equal and are refused.
            if (i > 0 && !(t > keys[i - 1].time)) {
                return fail(member(keyPath, "t"), "time " + number(t) +
                                                      " does not come after the previous key's " +
                                                      number(keys[i - 1].time));
            }
        }
        return true;
    }

    bool readKey(const Json& j, const std::string& path, PositionKey& key) {
        if (!j.is_object()) return fail(path, expected("an object", j));
        if (!onlyFields(j, path, {"t", "value"})) return false;
        if (!readTime(j, path, key.time)) return false;
        const Json* value = require(j, path, "value");
        // Writes three floats starting at x, relying on glm::vec3 storing x, y and z next to each
        // other.
        return value != nullptr && readVector(*value, member(path, "value"), 3, &key.value.x);
    }

    bool readKey(const Json& j, const std::string& path, RotationKey& key) {
        if (!j.is_object()) return fail(path, expected("an object", j));
        if (!onlyFields(j, path, {"t", "euler", "quat"})) return false;
        if (!readTime(j, path, key.time)) return false;
        const Json* euler = find(j, "euler");
        const Json* quat = find(j, "quat");
        // The two sides are equal when both fields are missing or both are present, and either
        // case is an error.
        if ((euler == nullptr) == (quat == nullptr)) {
            return fail(path, "a rotation key needs exactly one of \"euler\" or \"quat\"");
        }
        if (euler != nullptr) {
            glm::vec3 degrees;
            if (!readVector(*euler, member(path, "euler"), 3, &degrees.x)) return false;
            key.value = eulerDegreesToQuat(degrees);
            return true;
        }
        float xyzw[4];
        if (!readVector(*quat, member(path, "quat"), 4, xyzw)) return false;
        // The file lists x, y, z, w while the constructor takes w first, so [0, 0, 0, 1] is the
        // identity.
        const glm::quat q(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
        const float len = glm::length(q);
        // Components near the 1e30 limit overflow float when squared; the infinite length that
        // results is refused here as well.
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            return fail(member(path, "quat"), "a quaternion of zero length is no rotation");
        }
        // Scales to unit length, so files may hold rounded values: [0, 0, 3, 4] has length 5 and
        // becomes [0, 0, 0.6, 0.8].
        key.value = q / len;
        return true;
    }

    bool readTime(const Json& j, const std::string& path, float& time) {
        const Json* t = require(j, path, "t");
        return t != nullptr && readNumber(*t, member(path, "t"), time);
    }

    // An empty name is allowed for a track target, where it means the animated object itself, but
    // not for a clip. The limit counts bytes, so non-ASCII characters use up more of it.
    bool readName(const Json& j, const std::string& path, const char* field, bool allowEmpty,
                  std::string& out) {
        const Json* value = require(j, path, field);
        if (value == nullptr) return false;
        const std::string namePath = member(path, field);
        if (!value->is_string()) return fail(namePath, expected("a string", *value));
        out = value->get<std::string>();
        if (out.empty() && !allowEmpty) return fail(namePath, "must not be empty");
        if (out.size() > limits_.maxNameBytes) {
            return fail(namePath, "longer than " + std::to_string(limits_.maxNameBytes) + " bytes");
        }
        return true;
    }

    bool readNumber(const Json& j, const std::string& path, float& out) {
        if (!j.is_number()) return fail(path, expected("a number", j));
        const double v = j.get<double>();
        // The bound lies well below the largest float, about 3.4e38, so the cast cannot overflow.
        if (!std::isfinite(v) || std::fabs(v) > 1e30) return fail(path, "number out of range");
        out = static_cast<float>(v);
        return true;
    }

    // `out` must have room for n floats. When a later element is bad, the earlier ones have
    // already been written.
    bool readVector(const Json& j, const std::string& path, std::size_t n, float* out) {
        const std::string shape = "an array of " + std::to_string(n) + " numbers";
        if (!j.is_array() || j.size() != n) return fail(path, expected(shape, j));
        for (std::size_t i = 0; i < n; ++i) {
            if (!readNumber(j[i], indexed(path, i), out[i])) return false;
        }
        return true;
    }

    // The pointer refers into the parsed tree and is valid only while that tree lives. A field set
    // to null is still found, so it is reported as the wrong type rather than as missing.
    const Json* find(const Json& obj, const char* name) const {
        const auto it = obj.find(name);
        return it == obj.end() ? nullptr : &*it;
    }

    // Records the error itself, so on null the caller only has to return false.
    const Json* require(const Json& obj, const std::string& path, const char* name) {
        const Json* value = find(obj, name);
        if (value == nullptr) fail(member(path, name), "missing");
        return value;
    }

    // Without this check a misspelt optional field, say "warp" for "wrap", would be ignored and
    // the default used without notice.
    bool onlyFields(const Json& obj, const std::string& path,
                    std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : obj.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                return fail(member(path, key.c_str()), "unknown field");
            }
        }
        return true;
    }

    // "" and "Body/Neck" pass; "/Body", "Body/" and "Body//Neck" do not.
    static bool validTarget(std::string_view target) {
        if (target.empty()) return true;
        if (target.front() == '/' || target.back() == '/') return false;
        return target.find("//") == std::string_view::npos;
    }

    // For arrays the size is shown, since a wrong count is a likely mistake: "expected an array of
    // 3 numbers, got an array of 2".
    static std::string expected(const std::string& what, const Json& got) {
        std::string shown = got.type_name();
        if (got.is_array()) shown = "an array of " + std::to_string(got.size());
        return "expected " + what + ", got " + shown;
    }

    // %g prints up to six significant digits and drops trailing zeros, so 0.5 shows as "0.5". Two
    // nearly equal times can therefore look the same in a message.
    static std::string number(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    std::string_view source_;
    const ClipSetLimits& limits_;
    std::string error_;
};

ClipSetResult failure(std::string message) {
    ClipSetResult r;
    r.error = std::move(message);
    return r;
}

}  // namespace

ClipSetResult parseClipSet(std::string_view text, std::string_view source,
                           const ClipSetLimits& limits) {
    const std::string name(source);
    if (text.size() > limits.maxFileBytes) {
        return failure(name + ": larger than " + std::to_string(limits.maxFileBytes) + " bytes");
    }
    if (!nestingWithin(text, kMaxDepth)) {
        return failure(name + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // With exceptions off, bad text gives a discarded value instead of a throw. It must be tested
    // before the tree is used.
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        return failure(name + ": not valid JSON: " + jsonSyntaxError(text));
    }
    ClipSetReader reader(source, limits);
    ClipSetResult result;
    // Returns a fresh result rather than `result`, which may hold partly read clips.
    if (!reader.readFile(root, result.clips)) return failure(reader.error());
    return result;
}

// The path doubles as the source name in parse errors. The size limit goes to the file reader as
// well, and parseClipSet applies it again to the text.
ClipSetResult loadClipSetFile(const std::string& path, const ClipSetLimits& limits) {
    std::string text, error;
    if (!storage::readRegularFile(path, limits.maxFileBytes, text, error)) return failure(error);
    return parseClipSet(text, path, limits);
}

}  // namespace cr
