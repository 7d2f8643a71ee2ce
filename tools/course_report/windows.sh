#!/usr/bin/env bash
# Measures every fence's take-off window on every course, for both horses and both jump inputs,
# at 60 and 30 frames a second, and writes the table of the smallest windows to stdout (markdown).
#   bash tools/course_report/windows.sh BUILD_DIR [JOBS] > windows.md
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build directory, for example build/relwithtests}
jobs=${2:-$(nproc)}
tool="$build/tools/course_report/cr_course_windows"
[ -x "$tool" ] || { echo "no $tool: build the project first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
for level in 1 2 3 4 5 6 7 8 9 10; do
  for horse in 1 2; do
    for path in key touch; do
      for fps in 60 30; do
        echo "$level $horse $path $fps"
      done
    done
  done
done | xargs -P "$jobs" -L 1 sh -c \
  "\"$tool\" content \$0 \$1 \$2 \$3 > \"$out/\$0-\$1-\$2-\$3.txt\" || echo \"failed: \$0 \$1 \$2 \$3\" >&2"

echo "| level | horse | fences | key, 60 fps | touch, 60 fps | key, 30 fps | touch, 30 fps |"
echo "|---|---|---|---|---|---|---|"
for level in 1 2 3 4 5 6 7 8 9 10; do
  for horse in 1 2; do
    row="| $level | $horse | $(grep -c '^fence' "$out/$level-$horse-key-60.txt")"
    for run in key-60 touch-60 key-30 touch-30; do
      # "... smallest window 0.61 s at fence 3"
      row="$row | $(sed -n 's/.*smallest window \([0-9.]*\) s at fence \([0-9]*\)/\1 s (fence \2)/p' "$out/$level-$horse-$run.txt")"
    done
    echo "$row |"
  done
done
