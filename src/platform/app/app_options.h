#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/safe_area.h"

namespace cr {

struct AppOptions {
    bool headless = false;
    bool noRender = false;
    bool checkContent = false;
    bool help = false;
    bool stats = false;             // per-second "stats" trace events and a summary line at exit
    bool fixedRenderScale = false;  // a window keeps renderScale even while frames run long
    bool markPresents = false;      // a line on stdout at the first present and first game frame
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    std::optional<double> frameTime;  // given: every frame lasts exactly this long
    std::string scene;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string scriptFile;
    std::string traceFile;
    std::string contentDir;
    std::string ads;           // test ad network settings, e.g. "off" or "fill=1,latency=0.2"
    float renderScale = 1.0f;  // the 3D scene's share of the width and height, 0.5..1
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;
    SafeArea safeArea;  // --safe-area: what cut-outs take from each edge, in pixels
};

// Parses argv. On a bad argument returns false with a message (the app exits with status 2).
bool parseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
std::string appUsage();

}  // namespace cr
