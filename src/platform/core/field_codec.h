#pragma once
// How a scene file's JSON value becomes a component field. One FieldCodec per field type; the
// scene loader supplies the FieldContext that resolves references and checks assets.
//
// Value forms in scene files:
//   integer 3, number 2.5, boolean true, string "text", vector [x, y, z], colour [r, g, b, a],
//   object reference "@id" (an object's "id" in the same file) or "@/Root/Child" (its path),
//   component reference: the same, naming the object that carries the component,
//   asset: its name, e.g. "sounds/chime", null for none; arrays: JSON arrays of any of these.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/asset_ref.h"
#include "platform/core/entity.h"

namespace cr {

class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // Resolves an object reference. While validating, `*out` is left null; while applying it is
    // the object. False with a message when the reference names nothing.
    virtual bool entity(const std::string& ref, Entity** out, std::string& error) = 0;
    // While validating: does the referenced object carry a component of this type?
    virtual bool hasComponent(const std::string& ref, std::type_index type, std::string& error) = 0;
    virtual bool asset(std::string_view kind, const std::string& name, std::string& error) = 0;
    virtual std::size_t maxArrayLength() const { return 4096; }
};

namespace detail {
const std::string& declaredTypeName(std::type_index type);
}

template <class T>
struct FieldCodec;  // no codec: that field type cannot be filled from a scene

template <>
struct FieldCodec<int> {
    static std::string typeName() { return "integer"; }
    static bool read(const nlohmann::json& v, FieldContext&, int* out, std::string& error) {
        if (!v.is_number_integer()) {
            error = "expected an integer";
            return false;
        }
        // A huge unsigned value would wrap to a negative one as int64.
        const bool tooBig =
            v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t{INT32_MAX};
        const auto wide = tooBig ? std::int64_t{INT32_MAX} + 1 : v.get<std::int64_t>();
        if (wide < INT32_MIN || wide > INT32_MAX) {
            error = "integer out of the 32-bit range";
            return false;
        }
        if (out) *out = static_cast<int>(wide);
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static std::string typeName() { return "number"; }
    static bool read(const nlohmann::json& v, FieldContext&, float* out, std::string& error) {
        if (!v.is_number()) {
            error = "expected a number";
            return false;
        }
        const double d = v.get<double>();
        if (!(d >= -3.0e38 && d <= 3.0e38)) {
            error = "number out of range";
            return false;
        }
        if (out) *out = static_cast<float>(d);
        return true;
    }
};

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "boolean"; }
    static bool read(const nlohmann::json& v, FieldContext&, bool* out, std::string& error) {
        if (!v.is_boolean()) {
            error = "expected true or false";
            return false;
        }
        if (out) *out = v.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
    static bool read(const nlohmann::json& v, FieldContext&, std::string* out, std::string& error) {
        if (!v.is_string()) {
            error = "expected a string";
            return false;
        }
        if (out) *out = v.get<std::string>();
        return true;
    }
};

template <int N>
bool readFloats(const nlohmann::json& v, float* out, std::string& error) {
    if (!v.is_array() || v.size() != N) {
        error = "expected an array of " + std::to_string(N) + " numbers";
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!v[static_cast<std::size_t>(i)].is_number()) {
            error = "expected an array of " + std::to_string(N) + " numbers";
            return false;
        }
        // Out of float range the conversion is undefined: refuse it like FieldCodec<float>.
        const double d = v[static_cast<std::size_t>(i)].get<double>();
        if (!(d >= -3.0e38 && d <= 3.0e38)) {
            error = "number out of range";
            return false;
        }
        if (out) out[i] = static_cast<float>(d);
    }
    return true;
}

template <>
struct FieldCodec<glm::vec2> {
    static std::string typeName() { return "vector of 2"; }
    static bool read(const nlohmann::json& v, FieldContext&, glm::vec2* out, std::string& error) {
        return readFloats<2>(v, out ? &out->x : nullptr, error);
    }
};

template <>
struct FieldCodec<glm::vec3> {
    static std::string typeName() { return "vector of 3"; }
    static bool read(const nlohmann::json& v, FieldContext&, glm::vec3* out, std::string& error) {
        return readFloats<3>(v, out ? &out->x : nullptr, error);
    }
};

template <>
struct FieldCodec<glm::vec4> {
    static std::string typeName() { return "vector of 4"; }
    static bool read(const nlohmann::json& v, FieldContext&, glm::vec4* out, std::string& error) {
        return readFloats<4>(v, out ? &out->x : nullptr, error);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string typeName() {
        if constexpr (std::is_base_of_v<Entity, T>) {
            return "object reference";
        } else {
            return "reference to a " + detail::declaredTypeName(typeid(T)) + " component";
        }
    }
    static bool read(const nlohmann::json& v, FieldContext& ctx, Ref<T>* out, std::string& error) {
        if (v.is_null()) {
            if (out) out->reset();
            return true;
        }
        if (!v.is_string()) {
            error = "expected a reference \"@id\" or null";
            return false;
        }
        const std::string ref = v.get<std::string>();
        Entity* e = nullptr;
        if (!ctx.entity(ref, &e, error)) return false;
        if constexpr (std::is_base_of_v<Entity, T>) {
            if (out) *out = Ref<T>(e);
        } else {
            if (!out) return ctx.hasComponent(ref, typeid(T), error);
            *out = Ref<T>(e ? e->component<T>() : nullptr);
        }
        return true;
    }
};

template <class Kind>
struct FieldCodec<AssetRef<Kind>> {
    static std::string typeName() { return std::string(Kind::kKind) + " asset"; }
    static bool read(const nlohmann::json& v, FieldContext& ctx, AssetRef<Kind>* out,
                     std::string& error) {
        if (v.is_null()) {
            if (out) out->name.clear();
            return true;
        }
        if (!v.is_string()) {
            error = "expected the name of a " + std::string(Kind::kKind) + " asset";
            return false;
        }
        const std::string name = v.get<std::string>();
        if (!ctx.asset(Kind::kKind, name, error)) return false;
        if (out) out->name = name;
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string typeName() { return "array of " + FieldCodec<T>::typeName(); }
    static bool read(const nlohmann::json& v, FieldContext& ctx, std::vector<T>* out,
                     std::string& error) {
        if (!v.is_array()) {
            error = "expected an array";
            return false;
        }
        if (v.size() > ctx.maxArrayLength()) {
            error = "array of " + std::to_string(v.size()) +
                    " entries is longer than the limit of " + std::to_string(ctx.maxArrayLength());
            return false;
        }
        if (out) out->assign(v.size(), T{});
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string inner;
            if (!FieldCodec<T>::read(v[i], ctx, out ? &(*out)[i] : nullptr, inner)) {
                error = "[" + std::to_string(i) + "]: " + inner;
                return false;
            }
        }
        return true;
    }
};

}  // namespace cr
