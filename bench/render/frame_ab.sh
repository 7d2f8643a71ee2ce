#!/usr/bin/env bash
# Frame time of two game binaries on level 10, measured in one session in interleaved rounds
# (A B A B ...), so the load of a shared machine falls on both alike. Each run is the autopilot
# riding level 10 for FRAMES frames at 1280x720 on the offscreen driver with llvmpipe's threads
# pinned to CORES; the figure is the median frame of the game's own --stats summary (frames in
# flight are bounded, so it counts the frames the rasteriser really drew). The ride's own exit
# status (1: not won in FRAMES frames) is not an error here.
# Usage: bench/render/frame_ab.sh BEFORE_BINARY AFTER_BINARY [ROUNDS] [SCALES]
#   ROUNDS (default 3), SCALES (default "1 0.7"): render scales, each run for both binaries.
#   Environment: CORES (default 0,1), LP_NUM_THREADS (default 2), FRAMES (default 300).
# Each binary needs its own content folder beside it (a build directory has one).
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-3}
scales=${4:-1 0.7}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=${LP_NUM_THREADS:-2}
cores=${CORES:-0,1}
frames=${FRAMES:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median_frame() {  # median_frame BINARY SCALE
    rm -rf "$work/data" && mkdir -p "$work/data"
    taskset -c "$cores" "$1" --headless --level 10 --autopilot key --data-dir "$work/data" \
        --frames "$frames" --stats --render-scale "$2" 2>&1 >/dev/null |
        sed -nE 's|.*frame ms min/median/max [0-9.]+/([0-9.]+)/.*|\1|p' || true
}

echo "round scale before_ms after_ms ratio load"
for round in $(seq "$rounds"); do
    for scale in $scales; do
        b=$(median_frame "$before" 1)
        a=$(median_frame "$after" "$scale")
        python3 -c "print('$round $scale $b $a %.2f' % ($a / $b), '$(cut -d' ' -f1 /proc/loadavg)')"
    done
done
