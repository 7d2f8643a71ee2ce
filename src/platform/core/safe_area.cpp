/*
 * Turns edge insets into the corners of the remaining rectangle, and reads the insets from text.
 * max builds on min, so the two corners cannot cross.
 */
#include "platform/core/safe_area.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace cr {

namespace {
constexpr int kLargestInset = 4096;
}

glm::vec2 SafeArea::min(glm::vec2 screen) const {
    // Insets that meet or cross leave nothing: both corners sit where the two insets split it.
    const float x = left + right > screen.x ? screen.x * left / std::max(left + right, 1.0f) : left;
    // With a height of 100, top 150 and bottom 50, this gives 100 * 150 / 200 = 75. The divisor is
    // held at 1 or more.
    const float y = top + bottom > screen.y ? screen.y * top / std::max(top + bottom, 1.0f) : top;
    return {x, y};
}

glm::vec2 SafeArea::max(glm::vec2 screen) const {
    const glm::vec2 lo = min(screen);
    // In that same case 100 - 50 = 50 is raised to 75, leaving a height of zero.
    return {std::max(lo.x, screen.x - right), std::max(lo.y, screen.y - bottom)};
}

bool parseSafeArea(std::string_view text, SafeArea& out, std::string& error) {
    std::array<int, 4> values{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto [next, ec] = std::from_chars(at, end, values[i]);
        const bool last = i + 1 == values.size();
        // The last number must end the text and the others need a comma after them, so both
        // "1,2,3" and "1,2,3,4," fail.
        const bool separated = last ? next == end : next != end && *next == ',';
        if (ec != std::errc() || !separated || values[i] < 0 || values[i] > kLargestInset) {
            error = "--safe-area needs LEFT,TOP,RIGHT,BOTTOM in whole pixels from 0 to " +
                    std::to_string(kLargestInset) + ", not \"" + std::string(text) + "\"";
            return false;
        }
        at = next + (last ? 0 : 1);
    }
    // Written only once all four values have passed, so a failure leaves out as it was.
    out = {float(values[0]), float(values[1]), float(values[2]), float(values[3])};
    return true;
}

}  // namespace cr
