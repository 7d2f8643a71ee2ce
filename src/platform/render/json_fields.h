#pragma once
// Small strict readers for the render area's JSON asset files (materials, skies): each checks
// the value's type and says what it expected, so a broken file gets a clear message.
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/json_syntax.h"

namespace cr::render::json_fields {

inline bool readNumber(const nlohmann::json& v, const std::string& key, float& out,
                       std::string& error) {
    if (!v.is_number()) {
        error = key + ": expected a number";
        return false;
    }
    out = v.get<float>();
    return true;
}

inline bool readBool(const nlohmann::json& v, const std::string& key, bool& out,
                     std::string& error) {
    if (!v.is_boolean()) {
        error = key + ": expected true or false";
        return false;
    }
    out = v.get<bool>();
    return true;
}

// Exactly `count` numbers into out[0..count).
inline bool readFloats(const nlohmann::json& v, const std::string& key, float* out,
                       std::size_t count, std::string& error) {
    if (!v.is_array() || v.size() != count) {
        error = key + ": expected an array of " + std::to_string(count) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) {
            error = key + ": expected an array of " + std::to_string(count) + " numbers";
            return false;
        }
        out[i] = v[i].get<float>();
    }
    return true;
}

inline bool readVec3(const nlohmann::json& v, const std::string& key, glm::vec3& out,
                     std::string& error) {
    return readFloats(v, key, &out.x, 3, error);
}

// A colour of 3 (alpha 1) or 4 numbers.
inline bool readColour(const nlohmann::json& v, const std::string& key, glm::vec4& out,
                       std::string& error) {
    if (v.is_array() && v.size() == 3) {
        out.a = 1.0f;
        return readFloats(v, key, &out.x, 3, error);
    }
    if (v.is_array() && v.size() == 4) return readFloats(v, key, &out.x, 4, error);
    error = key + ": expected a colour of 3 or 4 numbers";
    return false;
}

// Parses `text` as one JSON object; false with a reason otherwise.
inline bool parseObject(std::string_view text, nlohmann::json& out, std::string& error) {
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        error = "not valid JSON: " + jsonSyntaxError(text);
        return false;
    }
    if (!out.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    return true;
}

}  // namespace cr::render::json_fields
