/*
 * Searches a GL_RENDERER string for the name of a Mesa software driver, wherever in the string it
 * stands.
 */
#include "platform/render/software_rasteriser.h"

#include <epoxy/gl.h>

namespace cr::render {

bool softwareRasteriser(std::string_view renderer) {
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.find(software) != std::string_view::npos) return true;
    return false;
}

const char* currentRendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    // A null name becomes "", for which softwareRasteriser returns false.
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace cr::render
