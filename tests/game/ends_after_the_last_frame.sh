#!/usr/bin/env bash
# The game's process ends as soon as its world is gone, without waiting for the GL driver to be
# taken down. Everything the run wrote must still be complete and the exit status must be the
# run's: a rendered run that takes a screenshot, traces and prints its figures; a run whose
# script fails.
#   ends_after_the_last_frame.sh CLEARROUND
set -u
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

printf 'at 0 key k\n' >"$work/shot.txt"
${CR_EMULATOR:-} "$app" --headless --frames 3 --data-dir "$work/data" --script "$work/shot.txt" \
  --trace "$work/trace.jsonl" --stats 2>"$work/stderr.txt"
status=$?
[ "$status" -eq 0 ] || fail "a run that went well ended with status $status"
last=$(tail -n 1 "$work/trace.jsonl")
[[ "$last" == *'"event":"quit"}' ]] || fail "the trace ends in '$last', not the quit event"
grep -q '^clearround: stats: 3 frames' "$work/stderr.txt" || fail "no figures line on stderr"
[ "$(head -c 4 "$work/data/testscreen-0.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] ||
  fail "the screenshot of the first frame is missing or not a PNG"

printf 'at 0 click NoSuchButton\n' >"$work/bad.txt"
${CR_EMULATOR:-} "$app" --headless --frames 3 --data-dir "$work/data" --script "$work/bad.txt" \
  2>"$work/stderr.txt"
status=$?
[ "$status" -eq 1 ] || fail "a failed script ended with status $status, not 1"
grep -q 'cannot click "NoSuchButton"' "$work/stderr.txt" || fail "the script's failure was not said"
echo "ok"
