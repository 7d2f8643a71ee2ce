# Shared by the whole-game benchmarks: level 10 reached the way a player reaches it, through the
# level selection with every level unlocked, on the offscreen driver. Source this file; it needs
# `work` (a scratch folder) set first.

# Writes the preference file that unlocks every level, with its FNV-1a check, into $work.
level10_prefs() {
    python3 - "$work/prefs.json" <<'PY'
import sys
values = '{"UnlockedLevels":10}'
h = 0xcbf29ce484222325
for b in values.encode():
    h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
open(sys.argv[1], "w").write('{"format":1,"values":%s,"check":"%016x"}' % (values, h))
PY
    printf 'at 0.5 click Level10\nat 2.0 click OkButton\n' >"$work/level10.txt"
}

# level10_run BINARY FRAMES [PREFIX...] [-- EXTRA FLAGS...]: runs BINARY for FRAMES frames from the
# level selection into level 10, with PREFIX (e.g. taskset) before it; prints
# "seconds peak_kib voluntary involuntary" of the process.
level10_run() {
    local bin=$1 frames=$2
    shift 2
    local prefix=() extra=()
    while (($#)) && [[ $1 != -- ]]; do prefix+=("$1") && shift; done
    (($#)) && shift
    extra=("$@")
    rm -rf "$work/data" && mkdir -p "$work/data" && cp "$work/prefs.json" "$work/data/"
    /usr/bin/time -f "%e %M %w %c" -o "$work/time" "${prefix[@]}" "$bin" --headless \
        --scene LevelSelection --script "$work/level10.txt" --data-dir "$work/data" \
        --frames "$frames" "${extra[@]}" >/dev/null 2>&1
    cat "$work/time"
}

# level10_frame_ms BINARY CORES [EXTRA FLAGS...]: the frame time with 2 llvmpipe threads pinned to CORES, as
# (wall of 600 frames - wall of 120 frames) / 480, which counts every frame the rasteriser really
# drew whether or not the game waited for it (builds that queue frames without bound included).
level10_frame_ms() {
    local bin=$1 cores=$2 short long
    shift 2
    read -r short _ _ _ < <(LP_NUM_THREADS=2 level10_run "$bin" 120 taskset -c "$cores" -- "$@")
    read -r long _ _ _ < <(LP_NUM_THREADS=2 level10_run "$bin" 600 taskset -c "$cores" -- "$@")
    python3 -c "print('%.1f' % (($long - $short) / 480 * 1000))"
}
