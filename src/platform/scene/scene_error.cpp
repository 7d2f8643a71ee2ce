/*
 * Formats scene errors as text, leaving out whichever location pieces are empty.
 */
#include "platform/scene/scene_error.h"

namespace cr {

std::string SceneError::toString() const {
    std::string out = file;
    if (!pointer.empty()) out += ": " + pointer;
    if (!object.empty()) out += " (object \"" + object + "\")";
    out += ": " + message;
    if (!via.empty()) out += " (instanced at " + via + ")";
    return out;
}

std::string joinErrors(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) {
        out += e.toString();
        // The last line ends in a newline too; an empty list gives an empty string.
        out += '\n';
    }
    return out;
}

}  // namespace cr
