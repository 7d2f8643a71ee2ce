#!/usr/bin/env bash
# Cross-builds the game and its tests for 64-bit ARM (what phones run) and runs them under
# qemu-aarch64: the test suite and a headless ride without rendering.
#
#   bash scripts/test-arm64.sh          the whole test suite
#   bash scripts/test-arm64.sh --quick  only the areas that need no GL context (core, storage,
#                                       scene, physics, anim, audio) and the ride
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/deps.sh

# The cross toolchain, the emulator and the arm64 builds of the libraries the game links.
host_packages=(crossbuild-essential-arm64 qemu-user)
arm_packages=(libsdl2-dev libepoxy-dev libbullet-dev libstb-dev libfreetype-dev libgtest-dev libgmock-dev libbenchmark-dev
              libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0)
wanted=("${host_packages[@]}")
for p in "${arm_packages[@]}"; do wanted+=("$p:arm64"); done
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then $sudo dpkg --add-architecture arm64; fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen
build=build/arm64

echo "== cross-build for arm64"
# -O1 without debug information: the build is most of this script's time on two cores, and the
# tests still run optimised code under the emulator.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 -DCR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
readelf -h "$build/clearround" | grep "AArch64" >/dev/null || { echo "not an arm64 binary"; exit 1; }

echo "== tests under qemu-aarch64"
if [ "$quick" -eq 1 ]; then
  for area in core storage scene physics anim audio; do
    ctest --test-dir "$build/tests/$area" -j "$jobs" --output-on-failure
  done
else
  # Every test but the autopilot's 49 whole rides, which the native suite runs; two of them here
  # (level 1 on either jump input) show that a ride is won the same under arm64.
  ctest --test-dir "$build" -j "$jobs" --output-on-failure -LE autopilot
  ctest --test-dir "$build" -j "$jobs" --output-on-failure -R '^autopilot[.]level1[.]animal1[.](key|touch)[.]60fps$'
fi

echo "== headless ride under qemu-aarch64 (no rendering)"
qemu-aarch64 "$build/clearround" --headless --no-render --content content --seed 7 \
  --script tests/game/scripts/full_flow.txt --trace "$build/ride-trace.jsonl" --data-dir "$build/ride-data"
grep -q '"event":"quit"' "$build/ride-trace.jsonl"
echo "== arm64: all passed"
