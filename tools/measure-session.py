#!/usr/bin/env python3
"""Own memory (RssAnon) of a long headless session, hour by virtual hour.

A bot plays through the runner's standard input: it reads a dump, taps the
largest group of the board or presses a button that moves the game on, and
waits half a second of game time, for as many virtual hours as asked. Prints
RssAnon at the start of each hour and the growth per hour after the first.

    tools/measure-session.py build/desktop/starfall [hours]
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

from runner_bot import groups, memory

STARFALL = sys.argv[1] if len(sys.argv) > 1 else "build/desktop/starfall"
HOURS = float(sys.argv[2]) if len(sys.argv) > 2 else 8
PREFERRED = ["GuoguanLayer.onQueDing", "BackLayer.leaveGame", "PauseLayer.ctuClick", "SignIn.sureClick",
             "GameLoginScene.newGameStart", "ZPRewardLayer.exitClick", "ZPLayer.exitClick",
             "MagicShopLayer.exitClick", "HelpLayer.exitClick"]


def largest_group(board):
    found = groups(board)
    return found[0] if found and len(found[0]) >= 2 else None


def main():
    data = tempfile.mkdtemp(prefix="starfall-session-")
    wrapper = os.environ.get("MEASURE_WRAPPER", "").split()
    proc = subprocess.Popen(wrapper + [STARFALL, "--headless", "--script", "-", "--data-dir", data, "--clock", "1767000000"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    rng = random.Random(20261224)
    samples, hour = [], 0
    while True:
        proc.stdin.write("dump\n")
        proc.stdin.flush()
        line = proc.stdout.readline()
        while line and not line.startswith("{"):  # a wrapper's own lines (MEASURE_WRAPPER="heaptrack")
            line = proc.stdout.readline()
        state = json.loads(line)
        if state["time"] >= hour * 3600:
            samples.append(memory(proc.pid)["RssAnon"])
            print(f"hour {hour}: RssAnon {samples[-1]:.2f} MB", flush=True)
            hour += 1
            if hour > HOURS:
                break
        run = state.get("run")
        group = largest_group(run["board"]) if run and run["touchEnabled"] and not state["dialogs"] else None
        buttons = state["buttons"]
        if group:
            c, r = group[0]
            proc.stdin.write(f"cell {c} {r}\n")
        elif buttons:
            names = [b["name"] for b in buttons]
            pick = next((n for n in PREFERRED if n in names), None)
            button = next(b for b in buttons if b["name"] == pick) if pick and rng.random() < 0.75 else rng.choice(buttons)
            proc.stdin.write(f"tap {button['x'] + button['w'] / 2} {button['y'] + button['h'] / 2}\n")
        proc.stdin.write("wait 0.5\n")
    proc.stdin.close()
    proc.wait()
    shutil.rmtree(data, ignore_errors=True)
    if len(samples) > 2:
        print(f"growth after the first hour: {(samples[-1] - samples[1]) / (len(samples) - 2):.3f} MB an hour")


if __name__ == "__main__":
    main()
