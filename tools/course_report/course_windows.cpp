// Measures the take-off windows of a course: for every fence of a level, ridden at full stick
// with one horse, how far before the poles a jump may be pressed and still clear them cleanly.
// A fence that follows another in the same line is measured after that one was jumped from the
// middle of its take-off strip, so the window also holds the landing and the jump button's
// return. Prints one line per fence and a closing line with the smallest window.
//
//   cr_course_windows CONTENT_DIR LEVEL HORSE touch|key [FRAMES_PER_SECOND]
#include <cstdio>
#include <string>

#include <cmath>
#include <cstdlib>
#include "fence_rig.h"

namespace {

using game::measure::FenceRig;
using game::measure::JumpPath;

constexpr float kMiddleOfStrip = 3.9f;    // where the take-off strip's middle lies before the poles
constexpr float kFarthest = 12.0f;        // no window reaches beyond this
constexpr float kPrecision = 0.05f;       // units
constexpr float kFullStickSpeed = 10.0f;  // units per second, the horses' walkSpeed

int usage() {
    std::fputs("usage: cr_course_windows CONTENT_DIR LEVEL HORSE touch|key [FPS]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string content = argv[1];
    const int level = std::atoi(argv[2]);
    const int horse = std::atoi(argv[3]);
    const std::string pathName = argv[4];
    const double fps = argc > 5 ? std::atof(argv[5]) : 60.0;
    if (level < 1 || level > 10 || horse < 1 || horse > 2 || fps < 10 || fps > 500 ||
        (pathName != "touch" && pathName != "key"))
        return usage();
    const JumpPath path = pathName == "touch" ? JumpPath::Touch : JumpPath::SpaceKey;
    const auto dt = [fps](int) { return 1.0 / fps; };

    FenceRig rig(content, level, horse);
    if (!rig.error().empty()) {
        std::fprintf(stderr, "cr_course_windows: %s\n", rig.error().c_str());
        return 1;
    }
    float smallest = kFarthest;
    int smallestAt = 0;
    for (int n = 1; rig.fence(n); ++n) {
        // In line with the fence before it: same heading, and close.
        const cr::Entity* prev = n > 1 ? rig.fence(n - 1) : nullptr;
        const bool follows = prev && std::abs(prev->heading() - rig.fence(n)->heading()) < 1.0f &&
                             glm::length(prev->position() - rig.fence(n)->position()) < 30.0f;
        const auto clean = [&](float takeOff) {
            const auto r = follows ? rig.rideLine(n - 1, {kMiddleOfStrip, takeOff}, path, dt)
                                   : rig.jumpAt(n, path, takeOff, dt);
            return r.clean();
        };
        float low = 0.0f;
        float high = 0.0f;
        if (clean(kMiddleOfStrip)) {
            // Bisect each edge, from the middle outward.
            const auto edge = [&](float in, float out) {
                while (std::abs(out - in) > kPrecision) {
                    const float mid = (in + out) / 2;
                    (clean(mid) ? in : out) = mid;
                }
                return in;
            };
            low = edge(kMiddleOfStrip, 0.0f);
            high = edge(kMiddleOfStrip, kFarthest);
        }
        if (!rig.error().empty()) {
            std::fprintf(stderr, "cr_course_windows: %s\n", rig.error().c_str());
            return 1;
        }
        const float window = high - low;
        std::printf("fence %d: %.2f to %.2f units before the poles, %.2f s%s\n", n, low, high,
                    window / kFullStickSpeed, follows ? "" : " (first of its line)");
        if (window < smallest) {
            smallest = window;
            smallestAt = n;
        }
    }
    std::printf("level %d horse %d %s %.0f fps: smallest window %.2f s at fence %d\n", level, horse,
                pathName.c_str(), fps, smallest / kFullStickSpeed, smallestAt);
    return 0;
}
