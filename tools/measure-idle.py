#!/usr/bin/env python3
"""CPU of the window game at rest, under an X server (Xvfb here).

Each case runs a short script in the window in real time (SDL's dummy audio
driver stands in for a sound card, so the mixing thread runs as it would with
one), waits until the game has settled, and reads its CPU time over a quiet
stretch: /proc/PID/stat ticks and, finer, the sum of the threads'
/proc/PID/task/*/schedstat run times; then its own (RssAnon) and total
(VmRSS) resident memory from /proc/PID/status. Several games run side by side;
medians of them. An optional fourth argument picks the cases whose name
holds it.

    DISPLAY=:99 tools/measure-idle.py build/desktop/starfall [runs] [seconds] [case]

Cases: the menu with music on, the menu with sound off, a board waiting for
a tap (the idle hint pulsing).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from runner_bot import memory

STARFALL = sys.argv[1] if len(sys.argv) > 1 else "build/desktop/starfall"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 30
CLOCK = "1700000000"
TICKS = os.sysconf("SC_CLK_TCK")


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_nanoseconds(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


# Each case is a script the window runs in real time; its last wait is the
# quiet stretch measured.
CASES = {
    "menu, music on": "wait 1\npress SignIn.sureClick\n",
    "menu, sound off": "wait 1\npress SignIn.sureClick\nwait 0.5\npress GameLoginScene.onAndOffSound\n",
    "board, hint pulsing": "wait 1\npress SignIn.sureClick\nwait 0.5\npress GameLoginScene.newGameStart\n",
}
SETTLE = 16  # seconds after the script's presses: the spider, the stars and the hint's ten-second delay are over


def measure(script):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    games = []
    for _ in range(RUNS):
        data = tempfile.mkdtemp(prefix="starfall-idle-run-")
        with open(os.path.join(data, "script.txt"), "w") as f:
            f.write(script + f"wait {SETTLE + SECONDS + 30}\n")
        proc = subprocess.Popen([STARFALL, "--data-dir", data, "--clock", CLOCK, "--script",
                                 os.path.join(data, "script.txt")], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        games.append((proc, data))
    time.sleep(2 + SETTLE)
    start = [(ticks(p.pid), run_nanoseconds(p.pid)) for p, _ in games]
    t0 = time.monotonic()
    time.sleep(SECONDS)
    elapsed = time.monotonic() - t0
    results = []
    for (p, data), (t, ns) in zip(games, start):
        results.append(((ticks(p.pid) - t) / TICKS / elapsed * 100, (run_nanoseconds(p.pid) - ns) / 1e9 / elapsed * 100,
                        memory(p.pid, ("VmRSS", "RssAnon"))))
        p.terminate()
        p.wait()
        shutil.rmtree(data, ignore_errors=True)
    return results


def main():
    for name, script in CASES.items():
        if len(sys.argv) > 4 and sys.argv[4] not in name:
            continue
        results = measure(script)
        by_ticks = [r[0] for r in results]
        by_run_time = [r[1] for r in results]
        print(f"{name:22} ticks median {statistics.median(by_ticks):.3f} %   run time median "
              f"{statistics.median(by_run_time):.3f} %   (all {', '.join(f'{v:.3f}' for v in by_run_time)})   "
              f"RssAnon median {statistics.median(r[2]['RssAnon'] for r in results):.1f} MiB, "
              f"VmRSS median {statistics.median(r[2]['VmRSS'] for r in results):.1f} MiB")


if __name__ == "__main__":
    main()
