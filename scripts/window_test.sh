#!/usr/bin/env bash
# The game in a real X window (Xvfb), played with real input from xdotool: mouse clicks on the
# menu buttons, the window resized on the way, W held to ride and Space to jump the first fence,
# K for a screenshot. The trace must show the flow reaching the ride, the horse running, the
# hurdle counted and the screenshot written, and the screenshot must match the window; F11
# fullscreen must be remembered for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/debug/clearround}
[ -x "$game" ] || { echo "window test: build $game first"; exit 1; }
for tool in Xvfb xdotool xprop import convert compare; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing (scripts/deps.sh)"; exit 1; }
done
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window test failed: $*"
  echo "-- the last lines of the trace:"
  grep -v '"event":"ad"' "$work/trace.jsonl" 2>/dev/null | tail -n 15 || true
  echo "-- the game said:"
  cat "$work/game.log" 2>/dev/null || true
  exit 1
}

# Waits (up to $2 seconds, default 60) for a trace line matching the extended regex $1.
wait_for() {
  local pattern=$1 limit=${2:-60} waited=0
  until grep -Eq "$pattern" "$work/trace.jsonl" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 10)) ] || fail "no trace line matching $pattern after ${limit}s"
  done
}
# Clicks at a fraction of the window's current size, the way the buttons are laid out.
click_at() {
  local w h
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  w=$WIDTH
  h=$HEIGHT
  xdotool mousemove --window "$wid" "$(awk "BEGIN{print int($1 * $w)}")" \
    "$(awk "BEGIN{print int($2 * $h)}")"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

echo "== Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

echo "== the game in a 960x540 window on $DISPLAY"
"$game" --size 960x540 --ads off --seed 1 --data-dir "$work/data" \
  --trace "$work/trace.jsonl" >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 60 xdotool search --sync --name '^Clearround$' | head -n1) || fail "no window appeared"
wait_for '"event":"scene".*"name":"MainMenu"'
sleep 1  # the menu is drawn and takes input
# The title found it; the icon is the game's 64 x 64 one.
# (grep reads all of xprop's long output: with -q it would stop at the match, and xprop, cut off
# by the closed pipe, would fail the pipeline.)
xprop -id "$wid" _NET_WM_ICON | grep 'Icon (64 x 64)' >/dev/null || fail "the window has no icon of its own"

# The main menu's Play button, then the horse's Ride button, both in the middle of the window.
click_at 0.5 0.55
wait_for '"event":"scene".*"name":"AnimalSelection"'
click_at 0.5 0.846
wait_for '"event":"scene".*"name":"LevelSelection"'

echo "== resized to 1280x720: the buttons are laid out again"
xdotool windowsize "$wid" 1280 720
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = 1280 ] && break
  sleep 0.1
done
[ "$WIDTH" = 1280 ] || fail "the window was not resized"
sleep 0.5
click_at 0.156 0.374  # course 1, top left
wait_for '"event":"scene".*"name":"Play"'

echo "== the ride"
wait_for '"object":"Canvas/Objective/OkButton","value":true|"event":"text","object":"Canvas/Objective/ObjectiveText"'
click_at 0.5 0.698  # the briefing's OK
wait_for '"event":"active","object":"Canvas/Objective","value":false'
sleep 0.3
xdotool keydown w
# At a run of 10 units a second, 0.8 s brings the horse from the start to the middle of the
# take-off strip before the first fence (3.9 units before its poles, 12 units out).
sleep 0.8
xdotool keydown space
sleep 0.15
xdotool keyup space
wait_for '"event":"clip","clip":"Run"' 10
wait_for '"event":"contact","object":"Courses/Course1/Jump1/Clear"' 10
wait_for '"object":"Canvas/HurdlesText","value":"1/' 5
xdotool keyup w

echo "== screenshot"
# Once the horse has landed and stands, the picture holds still for the comparison.
wait_for '"interactable","object":"Canvas/Buttons/JumpButton","value":true' 10
sleep 1.5
xdotool key k
wait_for '"event":"screenshot"' 10
import -window "$wid" "$work/window.png"
shot=$(find "$work" -name 'testscreen-*.png' | head -n1)
[ -n "$shot" ] || fail "the screenshot event came but no file was written"
[ "$(identify -format '%wx%h' "$shot")" = 1280x720 ] ||
  fail "the screenshot is $(identify -format '%wx%h' "$shot"), the window 1280x720"
# A picture, not an empty frame: its pixels vary.
spread=$(identify -format '%[fx:standard_deviation]' "$shot")
awk "BEGIN{exit !($spread > 0.05)}" || fail "the screenshot is nearly uniform ($spread)"
# Against the window a moment later. The camera may still drift a pixel or two meanwhile, so both
# are shrunk to 64 x 36 first: what is left is the picture's layout and colours, which a wrong
# readback (flipped, shifted, another frame buffer) changes several times over.
convert "$shot" -resize '64x36!' "$work/shot-small.png"
convert "$work/window.png" -resize '64x36!' "$work/window-small.png"
# (compare exits 1 when the pictures differ at all, which they do a little.)
difference=$( (compare -metric RMSE "$work/shot-small.png" "$work/window-small.png" null: 2>&1 ||
  true) | sed 's/.*(\(.*\)).*/\1/')
awk "BEGIN{exit !($difference < 0.08)}" ||
  fail "the screenshot differs from the window (RMSE $difference)"

echo "== F11 fullscreen is remembered for the next run"
xdotool key F11
wait_for '"event":"prefs","key":"WindowFullscreen","value":1' 10
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
mv "$work/trace.jsonl" "$work/first-run.jsonl"
"$game" --size 960x540 --ads off --seed 1 --data-dir "$work/data" \
  --trace "$work/trace.jsonl" >"$work/game.log" 2>&1 &
game_pid=$!
wait_for '"event":"scene".*"name":"MainMenu"'
sleep 1
# The second run opened in fullscreen, so F11 now leaves it.
xdotool key F11
wait_for '"event":"prefs","key":"WindowFullscreen","value":0' 10

kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
echo "== window test passed (screenshot against window: RMSE $difference)"
