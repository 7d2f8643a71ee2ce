#!/usr/bin/env bash
# Whole-game figures of docs/benchmarks-render.md ("The game on the phone's budget"), measured as
# processes on the offscreen driver, level 10 reached through the level selection:
#   peak RSS of 600 rendered frames with 2 and with 15 llvmpipe threads;
#   frame time with 2 llvmpipe threads pinned to two cores: (wall of 600 frames - wall of 120
#   frames) / 480, which counts every frame the GPU really drew whether or not the game waited;
#   context switches of 6,000 frames without rendering.
# Usage: bench/game_figures.sh BINARY [EXTRA FLAGS...]   (a Release build: cmake --preset release)
set -euo pipefail
bin=$(realpath "$1"); shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
cores=${CORES:-0,1}

# Level 10 unlocked: the preference file with its FNV-1a check.
python3 - "$work/prefs.json" <<'PY'
import sys
values = '{"UnlockedLevels":10}'
h = 0xcbf29ce484222325
for b in values.encode():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
open(sys.argv[1], "w").write('{"format":1,"values":%s,"check":"%016x"}' % (values, h))
PY
printf 'at 0.5 click Level10\nat 2.0 click OkButton\n' > "$work/level10.txt"

run() {  # run FRAMES PREFIX... -- prints "seconds peak_kib voluntary involuntary"
    local frames=$1; shift
    rm -rf "$work/data" && mkdir -p "$work/data" && cp "$work/prefs.json" "$work/data/"
    /usr/bin/time -f "%e %M %w %c" -o "$work/time" "$@" "$bin" --headless --scene LevelSelection \
        --script "$work/level10.txt" --data-dir "$work/data" --frames "$frames" "${extra[@]}" \
        >/dev/null 2>&1
    cat "$work/time"
}
extra=("$@")

for threads in 2 15; do
    read -r _ kib _ _ < <(LP_NUM_THREADS=$threads run 600)
    echo "peak RSS, 600 frames, $threads threads: $((kib / 1024)) MiB"
done
read -r short _ _ _ < <(LP_NUM_THREADS=2 run 120 taskset -c "$cores")
read -r long _ _ _ < <(LP_NUM_THREADS=2 run 600 taskset -c "$cores")
python3 -c "print('frame time, 2 threads on cores $cores: %.1f ms' % (($long - $short) / 480 * 1000))"
extra=(--no-render "$@")
read -r _ _ vol invol < <(run 6000)
echo "context switches, 6000 frames without rendering: $vol voluntary, $invol involuntary"
