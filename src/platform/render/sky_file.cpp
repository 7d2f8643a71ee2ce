/*
 * Parses the text of a sky file into a SkyStyle by matching each JSON key against two tables of
 * field pointers, one for vectors and one for numbers. The first unknown key or unreadable value
 * ends the parse.
 */
#include "platform/render/sky_file.h"

#include <utility>

#include "platform/render/json_fields.h"

namespace cr::render {

bool parseSkyFile(std::string_view text, SkyStyle& out, std::string& error) {
    using namespace json_fields;
    nlohmann::json doc;
    if (!parseObject(text, doc, error)) return false;
    SkyStyle sky;
    // The pointers lead into the local `sky`, so a matching key fills it directly. A new SkyStyle
    // field needs a row in one of these tables, or its key is refused as unknown.
    const std::pair<const char*, glm::vec3*> vectors[] = {
        {"zenithColour", &sky.zenithColour},    {"horizonColour", &sky.horizonColour},
        {"groundColour", &sky.groundColour},    {"sunDirection", &sky.sunDirection},
        {"sunColour", &sky.sunColour},          {"cloudColour", &sky.cloudColour},
        {"mountainColour", &sky.mountainColour}};
    const std::pair<const char*, float*> numbers[] = {{"sunSize", &sky.sunSize},
                                                      {"cloudAmount", &sky.cloudAmount},
                                                      {"haze", &sky.haze},
                                                      {"mountainHeight", &sky.mountainHeight}};
    for (const auto& [key, value] : doc.items()) {
        bool known = false, ok = true;
        for (const auto& [name, field] : vectors) {
            if (key == name) {
                known = true;
                ok = readVec3(value, key, *field, error);
            }
        }
        for (const auto& [name, field] : numbers) {
            if (key == name) {
                known = true;
                ok = readNumber(value, key, *field, error);
            }
        }
        if (!known) {
            error = "unknown key \"" + key + "\"";
            return false;
        }
        if (!ok) return false;
    }
    // Copied only after every key was accepted, so a failed parse leaves `out` as it was.
    out = sky;
    return true;
}

}  // namespace cr::render
