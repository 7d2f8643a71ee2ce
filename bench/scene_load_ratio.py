#!/usr/bin/env python3
"""Entering the play scene against entering the main menu, without rendering, as processes.

Runs `GAME --headless --no-render --scene NAME --frames 1 --stats` for the main menu and the play
scene in turn, ROUNDS times (a fresh data folder each), and prints every wall time, the first
frame's time from --stats (the frame that holds the scene's load), the ratios and the load
average, so the figures of one run can be compared on a busy machine.

    bench/scene_load_ratio.py build/release/clearround [ROUNDS]
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCENES = ("MainMenu", "Play")


def run(game, scene):
    folder = tempfile.mkdtemp()
    try:
        start = time.perf_counter()
        done = subprocess.run(
            [game, "--headless", "--no-render", "--scene", scene, "--frames", "1", "--stats",
             "--data-dir", folder],
            env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen"),
            capture_output=True, text=True)
        wall = (time.perf_counter() - start) * 1000.0
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    found = re.search(r"frame ms min/median/max ([\d.]+)", done.stderr)
    if done.returncode != 0 or not found:
        sys.exit(f"{scene}: the run failed:\n{done.stderr}")
    return wall, float(found.group(1))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game, rounds = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5
    walls = {s: [] for s in SCENES}
    frames = {s: [] for s in SCENES}
    loads = []
    for _ in range(rounds):
        for scene in SCENES:
            wall, frame = run(game, scene)
            walls[scene].append(wall)
            frames[scene].append(frame)
        loads.append(os.getloadavg()[0])
    for scene in SCENES:
        print(f"{scene}: process ms", " ".join(f"{v:.0f}" for v in walls[scene]),
              "| first frame ms", " ".join(f"{v:.1f}" for v in frames[scene]))
    for what, values in (("process", walls), ("first frame", frames)):
        ratios = [p / m for p, m in zip(values["Play"], values["MainMenu"])]
        print(f"ratio ({what}):", " ".join(f"{r:.1f}" for r in ratios),
              f"median {statistics.median(ratios):.1f}, range {min(ratios):.1f}-{max(ratios):.1f}")
    print(f"load average {min(loads):.1f}-{max(loads):.1f}")


if __name__ == "__main__":
    main()
