#!/usr/bin/env bash
# Instructions a frame of level 10, counted by callgrind: a measure of the rendering's work that a
# busy machine does not blur (frame times on a shared machine move by a fifth between runs; two
# runs of one build here agree to about 0.2 M instructions of some 150 M). Each binary rides
# level 10 by the autopilot at 1280x720 on the offscreen driver with llvmpipe drawing on the main
# thread (LP_NUM_THREADS=0) and a fixed frame time, once for 20 frames and once for 60; the
# difference over 40 is one frame of the ride, without the start and the shaders' compiling.
# Mesa's shader cache is off, so that every run compiles alike.
# Usage: bench/render/frame_instructions.sh SCALE BINARY... (valgrind is needed)
#   With LD_LIBRARY_PATH pointing at a Mesa built with symbols, `callgrind_annotate` on the
#   files kept in $KEEP (when set) names where the instructions go.
set -euo pipefail
scale=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true

summary() { sed -nE 's/^summary: ([0-9]+)/\1/p' "$1"; }

count() {  # count BINARY FRAMES OUT DATA
    mkdir -p "$4"
    valgrind --tool=callgrind --smc-check=all-non-file --callgrind-out-file="$3" "$1" --headless \
        --level 10 --autopilot key --data-dir "$4" --frames "$2" --frame-time 0.0333333 \
        --render-scale "$scale" >/dev/null 2>&1 || true  # the ride does not end: not an error
}

echo "binary instructions_per_frame_M"
n=0
for binary in "$@"; do
    n=$((n + 1))
    count "$binary" 20 "$work/$n.20.out" "$work/data-$n-20" &
    count "$binary" 60 "$work/$n.60.out" "$work/data-$n-60"
    wait
    python3 -c "print('$binary %.1f' % (($(summary "$work/$n.60.out") - $(summary "$work/$n.20.out")) / 40e6))"
    if [ -n "${KEEP:-}" ]; then cp "$work/$n.20.out" "$work/$n.60.out" "$KEEP/"; fi
done
