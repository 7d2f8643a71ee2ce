#!/usr/bin/env python3
"""Start to the first presented frame of game builds against the empty SDL2 + GLES window.

Each round runs the empty window program, then every game build given, in turn (interleaved, so
all of them see the same machine state); each process is timed from spawn to exit, the game with
`--headless --frames 1` and a fresh data folder, the same measurement as cr_startup_bench.
Prints the times and the ratio of each game run to the empty run of its round.

    bench/startup/first_frame_ab.py EMPTY_WINDOW GAME [GAME...] [--rounds N] [--cores 6,7]

--cores pins every process to those cores and gives llvmpipe as many threads.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time


def timed(command, env):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed with status {done.returncode}")
    return seconds * 1000.0


def summary(values):
    return f"{min(values):6.1f}-{max(values):6.1f}, median {statistics.median(values):6.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("empty")
    parser.add_argument("games", nargs="+")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--cores", default="")
    args = parser.parse_args()
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    pin = []
    if args.cores:
        pin = ["taskset", "-c", args.cores]
        env["LP_NUM_THREADS"] = str(len(args.cores.split(",")))
    empty, games = [], {game: [] for game in args.games}
    for _ in range(args.rounds):
        empty.append(timed(pin + [args.empty, "--headless"], env))
        for game in args.games:
            data = tempfile.mkdtemp()
            try:
                games[game].append(
                    timed(pin + [game, "--headless", "--frames", "1", "--data-dir", data], env))
            finally:
                shutil.rmtree(data, ignore_errors=True)
    print(f"empty window  ms {summary(empty)}")
    for game, times in games.items():
        ratios = [t / e for t, e in zip(times, empty)]
        print(f"{game}\n  ms {summary(times)}\n  ratio {min(ratios):.2f}-{max(ratios):.2f}, "
              f"median {statistics.median(ratios):.2f}")
    print("load average %.1f %.1f %.1f" % os.getloadavg())


if __name__ == "__main__":
    main()
