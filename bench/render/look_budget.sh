#!/usr/bin/env bash
# The frame budget of the game's look: the level-10 frame of this build against the level-10
# frame of the build from before the look (the capsule horses, pole-pair fences and bare lawn),
# both measured now, in interleaved rounds, with 2 llvmpipe threads pinned to CORES. The frame is
# (wall of 600 frames - wall of 120 frames) / 480 (bench/level10.sh), because the old build queued
# frames without bound and its own frame times meant nothing. Budget: at most 1.3.
# Usage: bench/render/look_budget.sh OLD_BINARY NEW_BINARY [ROUNDS]
#   OLD_BINARY: the game built at commit c3b0a48 (the last commit before the look), for example
#     git worktree add /tmp/before-look c3b0a48 && cd /tmp/before-look &&
#     cmake --preset release && cmake --build --preset release --target clearround
#     (its content folder is found beside the binary or given with CONTENT_OLD=DIR).
#   Environment: CORES (default 0,1).
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
rounds=${3:-3}
cores=${CORES:-0,1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../level10.sh"
level10_prefs
old_flags=()
[[ -n ${CONTENT_OLD:-} ]] && old_flags=(--content "$(realpath "$CONTENT_OLD")")

echo "round old_ms new_ms ratio load"
for round in $(seq "$rounds"); do
    o=$(level10_frame_ms "$old" "$cores" "${old_flags[@]}")
    n=$(level10_frame_ms "$new" "$cores")
    python3 -c "print('$round $o $n %.2f' % ($n / $o), '$(cut -d' ' -f1 /proc/loadavg)')"
done
