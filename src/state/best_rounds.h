#pragma once
// The rider's best rounds: for each level and horse, the won round that left the most time on the
// clock, and the day it was ridden. Every won round is a clear round (the finish succeeds only
// with no fault and every hurdle), so this is the best clear round. Kept in the stored
// preferences beside the unlock progress, under Best.<level>.<horse>.Left (milliseconds) and
// Best.<level>.<horse>.Date (yyyymmdd, local).
#include <optional>
#include <string>

#include "platform/core/preferences.h"

namespace game {

struct BestRound {
    int millisecondsLeft = 0;
    int date = 0;  // yyyymmdd; 0 when the stored round has no date
};

std::string bestLeftKey(int level, int horse);
std::string bestDateKey(int level, int horse);

// The stored best of this level and horse; none when no round was won there yet, when the pair
// is not one the game has (levels 1 to 10, horses 1 and 2), or when the stored time is not one a
// won round can leave (below zero).
std::optional<BestRound> storedBest(const cr::Preferences& prefs, int level, int horse);

// A won round becomes the best when there is none yet or it left more time than the stored one;
// an equal or slower round leaves the stored best (and its date) alone. Both values are written
// in one save. True when this round set a new best.
bool recordWonRound(cr::Preferences& prefs, int level, int horse, const BestRound& round);

// The clock's seconds as whole milliseconds, cut toward zero as the clock text cuts its seconds
// (so both show the same MM:SS); never below zero.
int millisecondsOf(float seconds);

// Today's local date as yyyymmdd.
int todayLocalDate();

}  // namespace game
