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

source "$(dirname "$0")/level10.sh"
level10_prefs
extra=("$@")

for threads in 2 15; do
    read -r _ kib _ _ < <(LP_NUM_THREADS=$threads level10_run "$bin" 600 -- "${extra[@]}")
    echo "peak RSS, 600 frames, $threads threads: $((kib / 1024)) MiB"
done
echo "frame time, 2 threads on cores $cores: $(level10_frame_ms "$bin" "$cores" "${extra[@]}") ms"
read -r _ _ vol invol < <(level10_run "$bin" 6000 -- --no-render "${extra[@]}")
echo "context switches, 6000 frames without rendering: $vol voluntary, $invol involuntary"
