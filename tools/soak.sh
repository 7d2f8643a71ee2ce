#!/usr/bin/env bash
# Long-play soak: restarts the play scene again and again through the pause panel, then makes
# round trips through the menus back to a ride, and reports resident memory and wall time per
# play-scene load (and per round trip) at the start and at the end. The wall time covers the game
# time between loads too (1.5 s per restart), run as fast as the machine allows. A benchmark, not a test: it prints figures and, with
# --check, fails when memory or time per load grew (over 2 MB, or the last 100 loads over 1.2x
# slower than the first 100).
#
#   tools/soak.sh [--restarts N] [--round-trips N] [--binary PATH] [--check]
#
# Defaults: 1000 restarts, 1000 round trips, build/release/clearround. Runs headless with no
# rendering, no ads and a scratch data folder.
set -euo pipefail
cd "$(dirname "$0")/.."

restarts=1000
trips=1000
binary=build/release/clearround
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --restarts) restarts="$2"; shift 2 ;;
    --round-trips) trips="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --check) check=1; shift ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$binary" ] || { echo "soak: no game at $binary (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The input script: to level 1, then the restarts, then the round trips. Each restart waits for
# the objective briefing and closes it, so the pause button is shown again.
python3 - "$restarts" "$trips" >"$work/soak.txt" <<'PY'
import sys
restarts, trips = int(sys.argv[1]), int(sys.argv[2])
t = 2.0
lines = []
def at(dt, command):
    global t
    t += dt
    lines.append(f"at {t:.3f} {command}")
at(0.0, "click PlayButton")
at(2.0, "click GoButton")
at(1.0, "click Level1")
at(1.5, "click OkButton")
for _ in range(restarts):
    at(0.5, "click PauseButton")
    at(0.25, "click PauseRestart")
    at(0.75, "click OkButton")
for _ in range(trips):
    at(0.5, "click PauseButton")
    at(0.25, "click PauseMenu")
    at(1.25, "click PlayButton")
    at(1.0, "click GoButton")
    at(1.0, "click Level1")
    at(1.5, "click OkButton")
at(0.5, "quit")
print("\n".join(lines))
PY

SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen python3 - "$binary" "$work" "$check" <<'PY'
import json, subprocess, sys, time
binary, work, check = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
game = subprocess.Popen(
    [binary, "--headless", "--no-render", "--ads", "off", "--content", "content",
     "--script", f"{work}/soak.txt",
     "--data-dir", f"{work}/data", "--trace", "-"],
    stdout=subprocess.PIPE, text=True)

def rss_mb():
    with open(f"/proc/{game.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0

loads = []  # (scene name, wall seconds since the previous load, RSS MB right after it)
last = time.monotonic()
for line in game.stdout:
    if '"event":"scene"' not in line:
        continue
    now = time.monotonic()
    loads.append((json.loads(line)["name"], now - last, rss_mb()))
    last = now
status = game.wait()
if status != 0:
    print(f"soak: the game exited with {status}", file=sys.stderr)
    sys.exit(1)

def report(label, rows, unit="load"):
    if len(rows) < 20:
        print(f"{label}: {len(rows)} {unit}s (too few to compare)")
        return True
    window = min(100, len(rows) // 2)
    first, final = rows[:window], rows[-window:]
    t0 = sum(r[1] for r in first) / window
    t1 = sum(r[1] for r in final) / window
    m0, m1 = rows[min(9, len(rows) - 1)][2], rows[-1][2]
    print(f"{label}: {len(rows)} {unit}s; wall per {unit} first {window} {t0 * 1000:.1f} ms, "
          f"last {window} {t1 * 1000:.1f} ms ({t1 / t0:.2f}x); RSS at {unit} 10 {m0:.1f} MB, "
          f"at the end {m1:.1f} MB ({m1 - m0:+.1f} MB)")
    return t1 <= 1.2 * t0 and m1 - m0 <= 2.0

# Loads of the restart stretch: every Play load before the first trip back to the menu.
first_menu = next((i for i, r in enumerate(loads) if i > 0 and r[0] == "MainMenu"), len(loads))
restarts = [r for r in loads[:first_menu] if r[0] == "Play"][1:]
# A round trip is the loads from one MainMenu to the next; its time is the sum of its loads.
trips, current = [], None
for name, seconds, rss in loads[first_menu:]:
    if name == "MainMenu":
        if current: trips.append(tuple(current))
        current = [name, 0.0, rss]
    current[1] += seconds
    current[2] = rss
if current: trips.append(tuple(current))
ok = report("pause->restart", restarts) & report("menu round trips", trips, "trip")
if check and not ok:
    print("soak: memory or time per load grew", file=sys.stderr)
    sys.exit(1)
PY
