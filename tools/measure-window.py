#!/usr/bin/env python3
"""Whole-process figures of the desktop window under an X server (Xvfb here).

For each renderer: start -> first frame shown, resident memory 3 s after
start, CPU while idle on the main menu, CPU while a group of stars is tapped
every 200 ms. Medians of several runs. Needs a running X server (DISPLAY) and
the built starfall; clicks go through the XTEST extension.

    DISPLAY=:99 tools/measure-window.py build/desktop/starfall [runs]
"""

import ctypes
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from runner_bot import groups, memory

CLOCK = "1700000000"
TICKS = os.sysconf("SC_CLK_TCK")
STARFALL = sys.argv[1] if len(sys.argv) > 1 else "build/desktop/starfall"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5

xlib = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("no X display (set DISPLAY)")


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout if shutil.which("xdpyinfo") else ""
    for line in out.splitlines():
        if "dimensions:" in line:
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    return 1920, 1080


def click(x, y):
    xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 30)
    xlib.XFlush(display)


def colour_name(r, g, b):
    high, low = max(r, g, b), min(r, g, b)
    if high < 60 or high - low < 40:
        return 0
    if high == r:
        hue = (60 * (g - b) / (high - low) + 360) % 360
    elif high == g:
        hue = 60 * (b - r) / (high - low) + 120
    else:
        hue = 60 * (r - g) / (high - low) + 240
    if hue < 20 or hue >= 330:
        return 4
    if hue < 75:
        return 5
    if hue < 170:
        return 2
    if hue < 255:
        return 1
    return 3


def board_on_screen(origin):
    """The board as the window shows it now: colour codes, rows bottom first."""
    ox, oy = origin
    top = oy + 960 - 640
    pointer = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), ox, top, 640, 640, 0xFFFFFFFF, 2)
    if not pointer:
        return None
    image = XImage.from_address(pointer)
    data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
    board = [[0] * 10 for _ in range(10)]
    for r in range(10):
        for c in range(10):
            sums = [0, 0, 0]
            for dy in (-4, 0, 4):
                for dx in (-4, 0, 4):
                    x, y = 64 * c + 32 + dx, 640 - (64 * r + 32) + dy
                    at = y * image.bytes_per_line + x * 4
                    sums[0] += data[at + 2]
                    sums[1] += data[at + 1]
                    sums[2] += data[at]
            board[r][c] = colour_name(*(v // 9 for v in sums))
    xlib.XFree(image.data)
    xlib.XFree(pointer)
    return board


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def offscreen(data_dir, script):
    """Runs a script off-screen on the same clock; returns its dumps."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(script)
    out = subprocess.run([STARFALL, "--offscreen", "--data-dir", data_dir, "--clock", CLOCK, "--script", f.name],
                         capture_output=True, text=True)
    os.unlink(f.name)
    return [json.loads(line) for line in out.stdout.splitlines() if line.startswith("{")]


def measure(renderer, data_dir, window_origin):
    env = dict(os.environ, STARFALL_LOG="debug")
    if renderer != "software":
        env["SDL_RENDER_DRIVER"] = renderer
    data = tempfile.mkdtemp(prefix="starfall-measure-")
    shutil.copytree(data_dir, data, dirs_exist_ok=True)
    start = time.monotonic()
    proc = subprocess.Popen([STARFALL, "--data-dir", data, "--clock", CLOCK], env=env,
                            stderr=subprocess.PIPE, text=True)
    first = None
    for line in proc.stderr:
        if "first frame shown at" in line:
            first = float(line.split("at")[1].split()[0]) - start
            break
    os.set_blocking(proc.stderr.fileno(), False)
    time.sleep(max(0, start + 3 - time.monotonic()))
    mem = memory(proc.pid)
    time.sleep(max(0, start + 5 - time.monotonic()))  # the spider has landed
    idle_from = cpu_seconds(proc.pid)
    time.sleep(10)
    idle = (cpu_seconds(proc.pid) - idle_from) / 10 * 100

    ox, oy = window_origin
    click(ox + 320, oy + 960 - 440)  # new game
    time.sleep(3)
    # Each tap on the largest group the screen shows then (the game ignores
    # taps while stars still pop or fall, as it would a player's).
    profiler = None
    if os.environ.get("MEASURE_PROFILE"):
        profiler = subprocess.Popen(["perf", "record", "-g", "-o", os.environ["MEASURE_PROFILE"], "-p", str(proc.pid)],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    taps_from, t, hits = cpu_seconds(proc.pid), time.monotonic(), 0
    for k in range(25):
        found = [g for g in groups(board_on_screen(window_origin) or [[0] * 10] * 10) if len(g) >= 2]
        if found:
            c, r = found[0][0]
            click(ox + 64 * c + 32, oy + 960 - (64 * r + 32))
            hits += 1
        time.sleep(max(0, t + 0.2 * (k + 1) - time.monotonic()))
    tapping = (cpu_seconds(proc.pid) - taps_from) / (time.monotonic() - t) * 100
    if profiler:
        profiler.send_signal(2)
        profiler.wait()
    proc.terminate()
    proc.wait()
    shutil.rmtree(data, ignore_errors=True)
    return {"first_frame_ms": first * 1000 if first else None, **mem, "idle_pct": idle, "taps_pct": tapping,
            "group_taps": hits}


def main():
    data_dir = tempfile.mkdtemp(prefix="starfall-seed-")
    # Claim today's sign-in so the window opens on the bare menu.
    offscreen(data_dir, "wait 1\npress SignIn.sureClick\nwait 0.5\n")
    width, height = screen_size()
    # The window is centred on the display.
    origin = ((width - 640) // 2, (height - 960) // 2)
    for renderer in os.environ.get("MEASURE_RENDERERS", "software opengl").split():
        results = [measure(renderer, data_dir, origin) for _ in range(RUNS)]
        print(renderer)
        for key in results[0]:
            values = [r[key] for r in results if r[key] is not None]
            print(f"  {key:15} median {statistics.median(values):8.2f}   all {', '.join(f'{v:.2f}' for v in values)}")
    shutil.rmtree(data_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
