/*
 * Builds a MaterialSpec from the JSON text of a material by walking the document's keys and
 * handing each value to the reader for its type. A key that is absent leaves the default from
 * MaterialSpec's own initialisers.
 */
#include "platform/render/material_file.h"

#include "platform/core/asset_ref.h"
#include "platform/render/json_fields.h"

namespace cr::render {

bool parseMaterialFile(std::string_view text, MaterialSpec& out, std::string& error) {
    using namespace json_fields;
    nlohmann::json doc;
    if (!parseObject(text, doc, error)) return false;
    MaterialSpec spec;
    for (const auto& [key, value] : doc.items()) {
        bool ok = true;
        if (key == "baseColour") {
            ok = readColour(value, key, spec.baseColour, error);
        } else if (key == "texture") {
            // The type test has to come first: get<std::string>() throws on a number or a list,
            // while here a wrong type must end as an error message.
            if (!value.is_string() || !isSafeAssetName(value.get<std::string>())) {
                error = "texture: expected a plain file name inside content/materials/";
                return false;
            }
            spec.texture = value.get<std::string>();
        } else if (key == "lit") {
            ok = readBool(value, key, spec.lit, error);
        } else if (key == "transparent") {
            ok = readBool(value, key, spec.transparent, error);
        } else if (key == "doubleSided") {
            ok = readBool(value, key, spec.doubleSided, error);
        } else if (key == "castsShadow") {
            ok = readBool(value, key, spec.castsShadow, error);
        } else if (key == "palette") {
            ok = readBool(value, key, spec.palette, error);
        } else {
            error = "unknown key \"" + key +
                    "\" (known: baseColour, texture, lit, transparent, doubleSided, castsShadow, "
                    "palette)";
            return false;
        }
        if (!ok) return false;
    }
    // Reached only once every key has passed, so a failed parse leaves the caller's `out` as it
    // was.
    out = std::move(spec);
    return true;
}

}  // namespace cr::render
