#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, the content check, a short soak,
# the install and the Debian package, the game in a real window under Xvfb, the rendered full flow
# under AddressSanitizer, the scene loader fuzzer (bounded), the ad network tests under
# ThreadSanitizer, and the arm64 build with its tests under emulation (CR_ARM64=full, the
# default; quick: only the areas without GL; off: skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen

echo "== build and test (debug, warnings as errors)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

if [ -x build/debug/clearround ]; then
  echo "== content check"
  ./build/debug/clearround --check-content
  echo "== headless smoke run"
  ./build/debug/clearround --headless --no-render --frames 10 --trace - >/dev/null
  echo "== soak (short)"
  bash tools/soak.sh --binary build/debug/clearround --restarts 5 --round-trips 3
  echo "== installed game and Debian package"
  bash scripts/package_test.sh
  echo "== a real window under Xvfb, real mouse and keys"
  bash scripts/window_test.sh
fi

echo "== rendered full flow under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target clearround
asan_data=$(mktemp -d)
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp" \
  ./build/asan/clearround --headless --content content --script tests/game/scripts/full_flow.txt \
  --data-dir "$asan_data" >/dev/null
rm -rf "$asan_data"

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== scene loader fuzzing (bounded)"
  cmake --preset fuzz -DCR_AREAS="core;storage;scene" >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target cr_scene_fuzz
  mkdir -p build/fuzz/corpus
  ./build/fuzz/tests/fuzz/cr_scene_fuzz -max_total_time="${FUZZ_SECONDS:-30}" -print_final_stats=1 \
    -dict=tests/fuzz/scene.dict \
    build/fuzz/corpus tests/fuzz/corpus
fi

if [ -d tests/adsdk ]; then
  echo "== ad network under ThreadSanitizer"
  cmake --preset tsan -DCR_AREAS="core;storage;adsdk" >/dev/null
  cmake --build --preset tsan -j "$jobs" --target cr_adsdk_tests
  ./build/tsan/tests/adsdk/cr_adsdk_tests
fi
case "${CR_ARM64:-full}" in
  full) bash scripts/test-arm64.sh ;;
  quick) bash scripts/test-arm64.sh --quick ;;
  off) echo "== arm64 skipped (CR_ARM64=off)" ;;
  *) echo "CR_ARM64 must be full, quick or off"; exit 2 ;;
esac
echo "== all tests passed"
