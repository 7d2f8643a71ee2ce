/*
 * Stores and compares best rounds as pairs of integers in the preferences. recordWonRound reads
 * the old record through storedBest, so both apply the same limits on level, horse and time, and
 * millisecondsOf and todayLocalDate produce values in the units stored.
 */
#include "state/best_rounds.h"

#include <cmath>
#include <ctime>

#include "state/static_variables.h"

namespace game {

namespace {

std::string bestKey(int level, int horse, const char* field) {
    return "Best." + std::to_string(level) + "." + std::to_string(horse) + "." + field;
}

bool isRiddenHorse(int horse) {
    return horse == 1 || horse == 2;
}

}  // namespace

std::string bestLeftKey(int level, int horse) {
    return bestKey(level, horse, "Left");
}

std::string bestDateKey(int level, int horse) {
    return bestKey(level, horse, "Date");
}

std::optional<BestRound> storedBest(const cr::Preferences& prefs, int level, int horse) {
    if (!isPlayableLevel(level) || !isRiddenHorse(horse)) return std::nullopt;
    // Testing for the key tells a missing record from a stored time of 0 ms, which is a valid
    // best.
    if (!prefs.has(bestLeftKey(level, horse))) return std::nullopt;
    const BestRound best{prefs.get(bestLeftKey(level, horse)),
                         prefs.get(bestDateKey(level, horse))};
    // A negative stored time counts as no record, so the next won round can overwrite it.
    if (best.millisecondsLeft < 0) return std::nullopt;
    return best;
}

bool recordWonRound(cr::Preferences& prefs, int level, int horse, const BestRound& round) {
    if (!isPlayableLevel(level) || !isRiddenHorse(horse) || round.millisecondsLeft < 0)
        return false;
    const std::optional<BestRound> best = storedBest(prefs, level, horse);
    if (best && round.millisecondsLeft <= best->millisecondsLeft) return false;
    prefs.setAll({{bestLeftKey(level, horse), round.millisecondsLeft},
                  {bestDateKey(level, horse), round.date}});
    return true;
}

int millisecondsOf(float seconds) {
    // In double, so a float just under a whole second never rounds up onto it.
    const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    // Written as a negated comparison so that NaN also gives 0.
    if (!(ms > 0.0)) return 0;
    // Larger values, infinity included, stop at the largest 32-bit int, because converting them
    // would be undefined.
    if (ms > 2147483647.0) return 2147483647;
    return static_cast<int>(ms);
}

int todayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A failed conversion gives 0, the value BestRound uses for no date.
    if (!localtime_r(&now, &local)) return 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

}  // namespace game
