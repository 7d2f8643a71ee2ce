/*
 * Chooses a button by scoring the centres of the candidates and keeping the lowest score. The
 * comparisons are strict, so on a tie the lower index wins.
 */
#include "platform/ui/pad_focus.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace cr {

int nextFocus(const std::vector<UiRect>& buttons, int current, glm::vec2 direction) {
    const int count = static_cast<int>(buttons.size());
    int best = -1;
    float bestScore = std::numeric_limits<float>::infinity();
    if (current < 0 || current >= count) {
        for (int i = 0; i < count; ++i) {
            const glm::vec2 c = buttons[static_cast<std::size_t>(i)].centre();
            // Reading order: rows first, so the top button of a column wins.
            const float score = c.y * 4.0f + c.x;
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        return best;
    }
    const glm::vec2 from = buttons[static_cast<std::size_t>(current)].centre();
    // The direction turned by a quarter; its dot product with d is the sideways distance, signed,
    // hence the abs below.
    const glm::vec2 side(-direction.y, direction.x);
    for (int i = 0; i < count; ++i) {
        if (i == current) continue;
        const glm::vec2 d = buttons[static_cast<std::size_t>(i)].centre() - from;
        const float ahead = glm::dot(d, direction);
        if (ahead <= 0.5f) continue;  // beside or behind
        // A button 100 pixels straight ahead scores 100 and beats one 50 ahead and 30 aside, which
        // scores 50 + 90 = 140.
        const float score = ahead + 3.0f * std::abs(glm::dot(d, side));
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best < 0 ? current : best;
}

}  // namespace cr
