#pragma once
// The few values the scenes hand to one another. Class-wide, never instantiated; they keep their
// values for the whole run of the app and are never saved. The only lasting progress is the
// stored preference named by LevelsPrefs.
#include <string>

namespace game {

struct StaticVariables {
    StaticVariables() = delete;

    static inline int PlayerID = 1;  // ridden animal, 1 or 2
    static inline int levelId = 1;   // level being played, 1 to 10
    static inline const std::string LevelsPrefs = "UnlockedLevels";
    static inline bool isAnimatingJumpingRearUp = false;  // holds the gait clips off during a jump
    static inline bool isBannerLoaded = false;

    // Called when the play scene starts.
    static void reset() { isAnimatingJumpingRearUp = false; }

    // Back to the values of a new run of the app (the app starts with them; tests that run
    // several "apps" in one process call this between them).
    static void restoreInitialValues() {
        PlayerID = 1;
        levelId = 1;
        isAnimatingJumpingRearUp = false;
        isBannerLoaded = false;
    }
};

// True for the level numbers that judging and the texts act on.
inline bool isPlayableLevel(int levelId) {
    return levelId >= 1 && levelId <= 10;
}

}  // namespace game
