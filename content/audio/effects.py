"""Recipes of the seven sound effects. Each is short, soft at its edges and in
a register of its own, so that the pop that repeats every 0.06 s during a
removal never masks the fanfares."""

import os

import numpy as np

from .synth import RATE, silence, bell, flute, lowpass, midi_hz, noise, partials, place, times, write_wav, adsr

NAMES = ["NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg", "Props_Rainbow.ogg", "readygo.ogg", "pop.ogg",
         "combo_3.ogg"]


def stage_won():
    """Ascending major arpeggio that lands on a held chord."""
    out = silence(1.8)
    for i, n in enumerate((72, 76, 79, 84)):
        place(out, i * 0.11, bell(midi_hz(n), 1.2), 0.6)
    for n in (72, 76, 79, 84, 88):
        place(out, 0.46, bell(midi_hz(n), 1.3, 0.6), 0.28)
        place(out, 0.46, flute(midi_hz(n - 12), 1.0) * 0.5, 0.12)
    return out, ["reverb", "40", "fade", "0", "1.8", "0.5"]


def bomb():
    """Low thump under a burst of darkening noise."""
    rng = np.random.default_rng(2)
    d = 1.1
    t = times(d)
    sweep = 120 * np.exp(-t * 6) + 40
    thump = np.sin(2 * np.pi * np.cumsum(sweep) / RATE) * np.exp(-t * 5)
    n = noise(d, rng) * np.exp(-t * 4.5)
    crack = lowpass(n, 2500) * 1.4 + lowpass(n, 400) * 2.5
    out = thump * 1.2 + crack
    return out, ["reverb", "30", "fade", "0", "1.1", "0.4"]


def paint():
    """A brush stroke (band-limited noise swell) and a little sparkle."""
    rng = np.random.default_rng(3)
    d = 0.7
    t = times(d)
    swell = np.sin(np.pi * np.clip(t / 0.35, 0, 1)) ** 2
    stroke = (lowpass(noise(d, rng), 5000) - lowpass(noise(d, rng), 900)) * swell * 0.8
    out = stroke
    place(out, 0.28, bell(midi_hz(91), 0.4), 0.25)
    place(out, 0.34, bell(midi_hz(96), 0.36), 0.2)
    return out, ["reverb", "35", "fade", "0", "0.7", "0.2"]


def rainbow():
    """A rising glissando of chimes across two octaves of a pentatonic scale."""
    d = 1.9
    out = silence(d)
    scale = [0, 2, 4, 7, 9]
    notes = [72 + 12 * (i // 5) + scale[i % 5] for i in range(12)]
    for i, n in enumerate(notes):
        place(out, i * 0.07, bell(midi_hz(n), 0.9, 0.8), 0.35)
    t = times(d)
    shimmer = partials(midi_hz(84), t, [0.3, 0.1]) * np.sin(np.pi * np.clip(t / d, 0, 1)) * 0.25
    out += shimmer * (1 + 0.5 * np.sin(2 * np.pi * 7 * t))
    return out, ["chorus", "0.6", "0.8", "45", "0.4", "0.3", "2", "-t", "reverb", "50", "fade", "0", "1.9", "0.5"]


def ready_go():
    """Two bright notes: ready (short) ... go (longer, a fourth above)."""
    d = 1.0
    out = silence(d)
    place(out, 0.0, bell(midi_hz(79), 0.35), 0.5)
    place(out, 0.0, flute(midi_hz(79), 0.18), 0.25)
    place(out, 0.3, bell(midi_hz(84), 0.7), 0.6)
    place(out, 0.3, flute(midi_hz(84), 0.45), 0.3)
    return out, ["reverb", "30", "fade", "0", "1.0", "0.3"]


def pop():
    """Bubbly pop: a sine that drops in pitch within a few milliseconds."""
    d = 0.12
    t = times(d)
    f = 900 * np.exp(-t * 28) + 380
    body = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t * 38)
    click = np.random.default_rng(5).standard_normal(len(t)) * np.exp(-t * 400) * 0.25
    out = body + click
    out[:20] *= np.linspace(0, 1, 20)
    return out, ["fade", "0", "0.12", "0.03"]


def target_passed():
    """A sparkling three-note chord with a trill above it."""
    d = 1.4
    out = silence(d)
    for n in (76, 79, 83, 88):
        place(out, 0.0, bell(midi_hz(n), 1.2, 0.7), 0.3)
    for i in range(6):
        place(out, 0.12 + i * 0.06, bell(midi_hz(95 if i % 2 == 0 else 98), 0.25), 0.14)
    t = times(d)
    out += flute(midi_hz(64), d) * 0.12 * adsr(len(t), 0.02, 0.4, 0.3, 0.5)
    return out, ["reverb", "45", "fade", "0", "1.4", "0.5"]


RECIPES = {
    "NextGameRound.ogg": stage_won,
    "Props_Bomb.ogg": bomb,
    "Props_Paint.ogg": paint,
    "Props_Rainbow.ogg": rainbow,
    "readygo.ogg": ready_go,
    "pop.ogg": pop,
    "combo_3.ogg": target_passed,
}


def render(name, work_dir):
    """Synthesises effect `name` into a WAV; returns (path, ogg quality, sox
    effects that finish it)."""
    signal, fx = RECIPES[name]()
    path = os.path.join(work_dir, name + ".wav")
    write_wav(path, signal)
    # Normalised so that the reverb's tail cannot clip on the way out; the
    # level is set once the effect is finished (audio/mastering.py).
    return path, 4, fx + ["gain", "-n", "-3"]
