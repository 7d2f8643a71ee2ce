#pragma once
// Telling Mesa's software rasterisers from GPUs. They shade on the CPU's cores, so some choices
// that cost a GPU nothing (or that a tiled phone GPU pays for) go the other way on them: what
// their timer queries measure, and how a frame is best handed over.
#include <string_view>

namespace cr::render {

// Whether the driver named `renderer` (its GL_RENDERER string) is a software rasteriser.
bool softwareRasteriser(std::string_view renderer);
// GL_RENDERER of the current context; "" without one.
const char* currentRendererName();

}  // namespace cr::render
