#!/usr/bin/env bash
# Rides one course with the autopilot and checks what it reports: a win (exit status 0), every
# hurdle, no faults, and at least 20 % of the time allowance left.
#   check_ride.sh CLEARROUND [ARGUMENTS...]   (for example --autopilot key --level 3 --animal 2)
# CR_EMULATOR, when set, runs the program (a cross build under qemu). CR_DATA_DIR, when set, is
# the per-user folder to ride with (kept); otherwise a fresh one is made and removed.
set -u
app=$1
shift
if [ -n "${CR_DATA_DIR:-}" ]; then
  data=$CR_DATA_DIR
else
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
fi
output=$(${CR_EMULATOR:-} "$app" --headless --no-render --data-dir "$data" "$@")
status=$?
line=$(printf '%s\n' "$output" | tail -n 1)
echo "$line"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
pattern='^level [0-9]+ animal [0-9]+ (success|failure) hurdles ([0-9]+)/([0-9]+) faults ([0-9]+) left ([0-9]+):([0-9]+) of ([0-9]+):([0-9]+)$'
[[ "$line" =~ $pattern ]] || fail "no summary line"
[ "${BASH_REMATCH[1]}" = success ] || fail "not a win"
[ "${BASH_REMATCH[2]}" = "${BASH_REMATCH[3]}" ] || fail "hurdles ${BASH_REMATCH[2]} of ${BASH_REMATCH[3]}"
[ "${BASH_REMATCH[4]}" = 0 ] || fail "${BASH_REMATCH[4]} faults"
left=$((10#${BASH_REMATCH[5]} * 60 + 10#${BASH_REMATCH[6]}))
allowance=$((10#${BASH_REMATCH[7]} * 60 + 10#${BASH_REMATCH[8]}))
[ $((left * 5)) -ge "$allowance" ] || fail "${left} s left of ${allowance} s, under 20 %"
