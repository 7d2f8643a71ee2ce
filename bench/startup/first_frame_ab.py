#!/usr/bin/env python3
"""Start of game builds against the empty SDL2 + GLES window, as whole processes.

Each round runs the empty window program, then every game build given, in turn (interleaved, so
all of them see the same machine state). Every process is timed from spawn to the moments it
reports on its standard output: "first present" as its first frame is presented (the game's is
its launch screen), "first game frame" as the game's first frame of play is presented (the main
menu), and to its exit. The game runs with `--headless --frames 1 --mark-presents` and a fresh
data folder, the same measurement as cr_startup_bench. A process that fails, or prints other lines
than those, in another order or more than once, ends the run with an error.

Prints the times and the ratio of each game run to the empty run of its round: first present to
first present, first game frame to the empty program's first present, exit to exit.

    bench/startup/first_frame_ab.py EMPTY_WINDOW GAME [GAME...] [--unmarked OLD_GAME]
                                    [--rounds N] [--cores 6,7]

--unmarked adds a game build from before --mark-presents (whose first present was its first
game frame): it runs with `--trace -` instead, and the arrival of its trace's "quit" event, written
right after its only frame was presented, stands for both marks.

--cores pins every process to those cores and gives llvmpipe as many threads.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

FIRST_PRESENT = "first present"
FIRST_GAME_FRAME = "first game frame"


def timed(command, env, marks, quit_marks=None):
    """Milliseconds from spawn to each of `marks` (in that order, each exactly once) and to the
    exit, as a dict with the marks and "exit"."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    seen, times = [], {}
    for line in process.stdout:
        line = line.strip()
        if quit_marks and '"event":"quit"' in line:
            line = quit_marks
        times.setdefault(line, (time.perf_counter() - start) * 1000.0)
        if not quit_marks or line == quit_marks:
            seen.append(line)
    if quit_marks and seen == [quit_marks]:
        seen = marks
        for mark in marks:
            times[mark] = times[quit_marks]
    status = process.wait()
    times["exit"] = (time.perf_counter() - start) * 1000.0
    if status != 0:
        raise SystemExit(f"{' '.join(command)} failed with status {status}")
    if seen != marks:
        raise SystemExit(f"{' '.join(command)} printed {seen}, expected {marks}")
    return times


def summary(values):
    return f"{min(values):6.1f}-{max(values):6.1f}, median {statistics.median(values):6.1f}"


def ratios(values, against):
    r = [v / e for v, e in zip(values, against)]
    return f"{min(r):.2f}-{max(r):.2f}, median {statistics.median(r):.2f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("empty")
    parser.add_argument("games", nargs="+")
    parser.add_argument("--unmarked", action="append", default=[])
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--cores", default="")
    args = parser.parse_args()
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    pin = []
    if args.cores:
        pin = ["taskset", "-c", args.cores]
        env["LP_NUM_THREADS"] = str(len(args.cores.split(",")))
    empty, games = [], {game: [] for game in args.unmarked + args.games}
    for _ in range(args.rounds):
        empty.append(timed(pin + [args.empty, "--headless"], env, [FIRST_PRESENT]))
        for game in games:
            data = tempfile.mkdtemp()
            unmarked = game in args.unmarked
            try:
                games[game].append(timed(
                    pin + [game, "--headless", "--frames", "1", "--data-dir", data] +
                    (["--trace", "-"] if unmarked else ["--mark-presents"]),
                    env, [FIRST_PRESENT, FIRST_GAME_FRAME], "quit" if unmarked else None))
            finally:
                shutil.rmtree(data, ignore_errors=True)
    empty_present = [e[FIRST_PRESENT] for e in empty]
    empty_exit = [e["exit"] for e in empty]
    print(f"empty window  first present ms {summary(empty_present)}")
    print(f"              exit ms          {summary(empty_exit)}")
    for game, runs in games.items():
        present = [r[FIRST_PRESENT] for r in runs]
        menu = [r[FIRST_GAME_FRAME] for r in runs]
        done = [r["exit"] for r in runs]
        print(f"{game}\n"
              f"  first present    ms {summary(present)}  ratio {ratios(present, empty_present)}\n"
              f"  first game frame ms {summary(menu)}  ratio {ratios(menu, empty_present)}\n"
              f"  exit             ms {summary(done)}  ratio {ratios(done, empty_exit)}")
    print("load average %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
