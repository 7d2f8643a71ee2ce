#!/usr/bin/env bash
# Renders the game's screens headless at 1280x720 into docs/screenshots/: the main menu, the
# settings panel (also at 800x480), both horses, the level selection, a briefing, a ride on a
# course of each environment, a left-handed ride, a horse over a fence (from the chase camera,
# from behind and aside after a turn, and from the side in the picture scene JumpPicture), a
# knocked pole falling, both result panels and the ghost of a clear round. Builds the debug
# preset first when the game is missing.
#   bash tools/screenshots.sh [path/to/clearround]
# ONLY="jump result_clear" renders only those.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME=${1:-build/debug/clearround}
if [ ! -x "$GAME" ]; then cmake --preset debug >/dev/null && cmake --build --preset debug -j 4 >/dev/null; fi
OUT=docs/screenshots
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

# A data dir whose saved progress unlocks every course (the pref file's check is FNV-1a 64 of
# the compact JSON of its values); the screen named level_selection also finds best rounds of
# the first horse on three courses, to show their times and rosettes.
unlocked_prefs() {
    mkdir -p "$1"
    python3 - "$1/prefs.json" "$2" <<'PY'
import json, sys
values = {"UnlockedLevels": 10}
if sys.argv[2] == "level_selection":
    for level, left in ((1, 64295), (2, 48120), (4, 31540)):
        values["Best.%d.1.Left" % level] = left
        values["Best.%d.1.Date" % level] = 20261223
values = dict(sorted(values.items()))
h = 14695981039346656037
for c in json.dumps(values, separators=(",", ":")).encode():
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
with open(sys.argv[1], "w") as f:
    json.dump({"format": 1, "values": values, "check": "%016x" % h}, f)
PY
}

# shoot NAME SCRIPT_LINES...: runs the script in a fresh unlocked data dir and keeps each
# screenshot it takes as NAME-<n>.png, or NAME.png when it takes one. SIZE=WxH (default
# 1280x720) sets the screen.
shoot() {
    local name=$1
    shift
    if [ -n "${ONLY:-}" ] && [[ " $ONLY " != *" $name "* ]]; then return; fi
    local dir="$WORK/$name"
    unlocked_prefs "$dir" "$name"
    local last
    last=$(printf '%s\n' "$@" | awk '{print $2}' | sort -g | tail -1)
    printf '%s\n' "$@" "at $(python3 -c "print($last + 1)") quit" >"$dir/script.txt"
    # shellcheck disable=SC2086  # SHOOT_ARGS: extra options, split on spaces
    "$GAME" --headless --size "${SIZE:-1280x720}" --data-dir "$dir" --script "$dir/script.txt" ${SHOOT_ARGS:-} \
        >"$dir/log.txt" 2>&1 || {
        echo "$name: the run failed, see its log:" >&2
        cat "$dir/log.txt" >&2
        exit 1
    }
    local shots=("$dir"/testscreen-*.png)
    if [ "${#shots[@]}" -eq 1 ]; then
        cp "${shots[0]}" "$OUT/$name.png"
    else
        local i=1
        for s in $(ls "$dir"/testscreen-*.png | sort -V); do cp "$s" "$OUT/$name-$i.png"; i=$((i + 1)); done
    fi
}

TO_LEVELS=("at 2.0 click PlayButton" "at 4.0 click GoButton")

shoot main_menu "at 2.5 key k"
# The settings panel: the first press of "Reset progress" asks before it resets anything.
SETTINGS=("at 2.6 click SettingsButton" "at 2.7 click SoundDown" "at 2.8 click SoundDown"
    "at 2.9 click SensitivityUp" "at 3.0 click ResetButton" "at 3.5 key k")
shoot settings "${SETTINGS[@]}"
# The menu and the panel on a small phone screen.
SIZE=800x480 shoot settings_800x480 "at 2.5 key k" "${SETTINGS[@]}"
shoot horses "at 2.0 click PlayButton" "at 3.5 key k" "at 4.0 click ForwardButton" "at 6.5 key k"
shoot level_selection "${TO_LEVELS[@]}" "at 5.5 key k"
shoot briefing "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 14 key k"
shoot ride_field "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 8.1 key k"
# Taken off early on the take-off strip so that the horse is over the poles 0.2 s into the jump,
# the top of its "Jump" clip (the strip's window: docs/courses.md).
shoot jump "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 7.62 tap Jump" "at 7.82 key k"
# The same from the side: the picture scene, a horse held at the top of its jump over a fence
# (the chase camera of a ride only ever looks from behind).
SHOOT_ARGS="--scene JumpPicture" shoot jump_side "at 1.0 key k"
# After the U-turn the chase camera still lags the horse, so the jump over fence 6 is seen from
# behind and to the side.
shoot jump_turn "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" "at 7 stick CharacterMove 0 1" \
    "at 7.73 tap Jump" "at 9.53 tap Jump" "at 11.33 tap Jump" "at 13.13 tap Jump" "at 14.93 tap Jump" \
    "at 16.3 stick CharacterMove 0.7071 1" "at 18.42 stick CharacterMove 0 1" "at 18.41 tap Jump" "at 18.6 key k"
# Left-handed controls: the joystick under the right thumb, the jump button under the left.
shoot ride_left_handed "at 1.5 click SettingsButton" "at 1.7 click LeftHandedButton" \
    "at 1.9 click SettingsBack" "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 8.1 key k"
shoot ride_mountains "${TO_LEVELS[@]}" "at 5.0 click Level5" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 8.1 key k"
# Riding through the first fence: its poles fall.
shoot knock "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 8.45 key k"
# Riding past the first fence without jumping: faults end the round.
shoot result_fail "${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" \
    "at 7 stick CharacterMove 0 1" "at 93 key k"
# A clear round of level 1: a jump on each take-off strip, a U-turn at the end of the first line.
CLEAR=("${TO_LEVELS[@]}" "at 5.0 click Level1" "at 6.5 click OkButton" "at 7 stick CharacterMove 0 1"
    "at 7.73 tap Jump" "at 9.53 tap Jump" "at 11.33 tap Jump" "at 13.13 tap Jump" "at 14.93 tap Jump"
    "at 16.3 stick CharacterMove 0.7071 1" "at 18.42 stick CharacterMove 0 1"
    "at 18.41 tap Jump" "at 20.21 tap Jump" "at 22.01 tap Jump" "at 23.81 tap Jump" "at 25.61 tap Jump")
shoot result_clear "${CLEAR[@]}" "at 33.5 key k"
# The ghost of the clear round above (ridden first in the same data dir), ahead of the same round
# ridden a second late.
if [ -z "${ONLY:-}" ] || [[ " $ONLY " == *" ghost "* ]]; then
    mkdir -p "$WORK/ghost"
    printf '%s\n' "${CLEAR[@]}" "at 30 quit" >"$WORK/ghost/first.txt"
    "$GAME" --headless --no-render --data-dir "$WORK/ghost" --script "$WORK/ghost/first.txt" >/dev/null 2>&1
    LATE=()
    for line in "${CLEAR[@]:4}"; do
        read -r _ t rest <<<"$line"
        LATE+=("at $(python3 -c "print(round($t + 1, 2))") $rest")
    done
    shoot ghost "${CLEAR[@]:0:4}" "${LATE[@]}" "at 10.0 key k"
fi
