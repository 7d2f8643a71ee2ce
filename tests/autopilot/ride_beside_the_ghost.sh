#!/usr/bin/env bash
# Rides one course twice with the autopilot in one per-user folder: the first clear round is kept
# as the ghost; the second rides beside it, must win with exactly the same summary line (the
# ghost touches nothing) and, being no better, must leave the stored ghost as it was.
#   ride_beside_the_ghost.sh CLEARROUND LEVEL ARGUMENTS...   (for example 1 --autopilot key)
set -u
app=$1
level=$2
shift 2
check=$(dirname "$0")/check_ride.sh
export CR_DATA_DIR
CR_DATA_DIR=$(mktemp -d)
trap 'rm -rf "$CR_DATA_DIR"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
first=$(bash "$check" "$app" --level "$level" "$@") || fail "the first ride: $first"
ghost=$CR_DATA_DIR/ghost-$level-1.bin
[ -s "$ghost" ] || fail "the clear round left no ghost"
# An equal round would write the same bytes; a rewrite shows as a new file (the save renames a
# new file into place), so the file's inode tells.
inode=$(stat -c %i "$ghost")
second=$(bash "$check" "$app" --level "$level" "$@") || fail "the ride beside the ghost: $second"
echo "$second"
[ "$second" = "$first" ] || fail "beside the ghost the ride went otherwise: $first / $second"
[ "$(stat -c %i "$ghost")" = "$inode" ] || fail "a round no better replaced the ghost"
