#pragma once
// The safe area: what a phone's cut-outs, rounded corners and system bars take from each edge of
// the screen, in drawable pixels. Controls and the ad banner stay inside what is left.
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace cr {

struct SafeArea {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // The top-left and bottom-right corners of what is left of a screen of `screen` pixels. An
    // inset larger than the screen leaves an empty area at its middle, never a negative one.
    glm::vec2 min(glm::vec2 screen) const;
    glm::vec2 max(glm::vec2 screen) const;
    friend bool operator==(const SafeArea&, const SafeArea&) = default;
};

// Reads "L,T,R,B": four whole pixel counts from 0 to 4096. False with a reason otherwise.
bool parseSafeArea(std::string_view text, SafeArea& out, std::string& error);

}  // namespace cr
