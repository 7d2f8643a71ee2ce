#!/usr/bin/env bash
# Rides every course with the autopilot, on both horses and with both jump inputs, at 60 frames a
# second, and writes the time left on the plain line as a table (markdown) between the markers
# in docs/courses.md, or to stdout with --print.
#   bash tools/course_report/plain_line.sh BUILD_DIR [JOBS] [--print]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build directory, for example build/debug}
jobs=${2:-$(nproc)}
mode=${3:-}
app="$build/clearround"
[ -x "$app" ] || { echo "no $app: build the project first" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One ride a line: level, horse, jump input.
printf '%s\n' {1..10}\ {1,2}\ {key,touch} | xargs -P "$jobs" -L 1 sh -c \
  "mkdir -p \"$out/data-\$0-\$1-\$2\" && \"$app\" --headless --no-render --frame-time 0.0166666667 \
     --data-dir \"$out/data-\$0-\$1-\$2\" --autopilot \$2 --level \$0 --animal \$1 \
     > \"$out/\$0-\$1-\$2.txt\" 2>/dev/null || true"

seconds() { echo $((10#${1%%:*} * 60 + 10#${1##*:})); }
# "level 3 animal 2 success hurdles 20/20 faults 0 left 01:02 of 02:25" -> "01:02 (43 %)", or what
# went wrong.
left() {
  local line
  line=$(tail -n 1 "$1" 2>/dev/null || true)
  read -r _ _ _ _ result _ hurdles _ faults _ left _ allowance <<<"$line" || true
  if [ -z "${allowance:-}" ]; then
    echo "no result"
  elif [ "$result" != success ]; then
    echo "lost ($hurdles hurdles, $faults faults)"
  else
    echo "$left ($(($(seconds "$left") * 100 / $(seconds "$allowance"))) %)"
  fi
}

table() {
  echo "| level | horse | fences | allowance | time left (key) | time left (touch) |"
  echo "|---|---|---|---|---|---|"
  for level in 1 2 3 4 5 6 7 8 9 10; do
    for horse in 1 2; do
      local line
      line=$(tail -n 1 "$out/$level-$horse-key.txt" 2>/dev/null || true)
      read -r _ _ _ _ _ _ hurdles _ _ _ _ _ allowance <<<"$line" || true
      echo "| $level | $horse | ${hurdles##*/} | ${allowance:-?} | $(left "$out/$level-$horse-key.txt") | $(left "$out/$level-$horse-touch.txt") |"
    done
  done
}

if [ "$mode" = --print ]; then
  table
  exit 0
fi
doc=docs/courses.md
begin='<!-- plain line: written by tools/course_report/plain_line.sh -->'
end='<!-- plain line: end -->'
grep -qF "$begin" "$doc" || { echo "$doc has no plain-line markers" >&2; exit 1; }
table > "$out/table.md"
awk -v begin="$begin" -v end="$end" -v table="$out/table.md" '
  $0 == begin { print; while ((getline line < table) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }' "$doc" > "$out/doc.md"
cp "$out/doc.md" "$doc"
echo "wrote $doc"
