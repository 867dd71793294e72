"""The background music: about three minutes of gentle night music composed
from a seed, so a player hears ten minutes of it without a phrase coming back
exactly the same in short order.

Form: intro, A, B, A' (melody varied), C (new harmony, sparser), A'' (melody
up an octave in places), all over soft pads, a plucked arpeggio and a round
bass. The last bar leads back to the first, and the reverb tail that runs
past the end is folded onto the beginning, so the loop has no seam.
"""

import os
import random
import subprocess
import wave

import numpy as np

from .synth import RATE, bass, bell, flute, midi_hz, pad, place, write_wav

BPM = 84
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# Chords as MIDI note lists (root in the bass register first). Key of F major.
CHORDS = {
    "F": [53, 57, 60, 65], "Dm": [50, 57, 62, 65], "Bb": [46, 58, 62, 65], "C": [48, 55, 60, 64],
    "Am": [45, 57, 60, 64], "Gm": [43, 58, 62, 67], "C7": [48, 55, 58, 64], "Fmaj7": [53, 57, 64, 69],
    "Bbmaj7": [46, 57, 62, 65], "Csus": [48, 55, 60, 65],
}
SCALE = [5, 7, 9, 10, 0, 2, 4]  # pitch classes of F major: F G A Bb C D E

SECTIONS = [
    # name, chords (one per bar), melody on, arpeggio pattern, seed
    ("intro", ["Fmaj7", "Bbmaj7", "Fmaj7", "Csus"], False, "slow", 1),
    ("A", ["F", "Dm", "Bb", "C", "F", "Dm", "Gm", "C7"] * 2, True, "flow", 11),
    ("B", ["Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"] * 2, True, "waltz", 23),
    ("A2", ["F", "Dm", "Bb", "C", "F", "Dm", "Gm", "C7"] * 2, True, "flow", 37),
    ("C", ["Bbmaj7", "C", "Am", "Dm", "Gm", "C", "Fmaj7", "Fmaj7", "Bbmaj7", "C", "Am", "Dm", "Gm", "Am", "Bb",
           "Csus"], True, "slow", 41),
    ("A3", ["F", "Dm", "Bb", "C", "F", "Dm", "Gm", "C7"] * 2, True, "flow", 53),
]

ARPEGGIOS = {
    # eighth-note positions (0..7) and chord-tone indexes, per bar
    "flow": [(0, 1), (1, 2), (2, 3), (3, 2), (4, 1), (5, 2), (6, 3), (7, 4)],
    "waltz": [(0, 1), (1, 3), (2, 4), (4, 2), (5, 3), (6, 4)],
    "slow": [(0, 2), (2, 3), (4, 4), (6, 3)],
}


def in_scale(note):
    return note % 12 in SCALE


def scale_step(note, steps):
    """Moves `steps` scale degrees up or down from a note of the scale."""
    direction = 1 if steps > 0 else -1
    for _ in range(abs(steps)):
        note += direction
        while not in_scale(note):
            note += direction
    return note


def nearest_chord_tone(note, chord):
    tones = [n + 12 * k for n in chord[1:] for k in range(-2, 3)]
    return min(tones, key=lambda t: (abs(t - note), t))


def make_motif(rng):
    """Two bars of rhythm (in eighths) and melodic steps."""
    rhythms = [[2, 1, 1, 2, 2, 3, 1, 4], [3, 1, 2, 2, 2, 2, 4], [1, 1, 2, 4, 2, 2, 4], [2, 2, 3, 1, 4, 4],
               [4, 2, 2, 3, 1, 4], [2, 1, 1, 4, 2, 2, 2, 2]]
    rhythm = rng.choice(rhythms)
    steps = [rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3]) for _ in rhythm]
    return rhythm, steps


def vary(motif, rng, amount):
    rhythm, steps = motif
    rhythm = list(rhythm)
    steps = list(steps)
    if amount >= 1 and len(rhythm) > 3:
        # split one long note or merge two short ones
        i = rng.randrange(len(rhythm))
        if rhythm[i] >= 2:
            half = rhythm[i] // 2
            rhythm[i:i + 1] = [half, rhythm[i] - half]
            steps[i:i + 1] = [steps[i], rng.choice([-1, 1])]
        elif i + 1 < len(rhythm):
            rhythm[i:i + 2] = [rhythm[i] + rhythm[i + 1]]
            steps[i:i + 2] = [steps[i]]
    if amount >= 2:
        steps = [s if rng.random() > 0.35 else -s for s in steps]
    return rhythm, steps


def melody_for(section_chords, seed, octave_lift):
    """Notes (start beat, length in beats, midi) over the section's chords."""
    rng = random.Random(seed)
    motif = make_motif(rng)
    answer = make_motif(rng)
    notes = []
    note = 69 + (12 if octave_lift else 0)
    bars = len(section_chords)
    for phrase in range(bars // 2):
        # phrases go motif, motif varied, answer, motif closing on a long note
        kind = phrase % 4
        if kind == 0:
            rhythm, steps = motif
        elif kind == 1:
            rhythm, steps = vary(motif, rng, 1)
        elif kind == 2:
            rhythm, steps = vary(answer, rng, 2 if phrase >= 4 else 0)
        else:
            rhythm, steps = vary(motif, rng, 2)
        pos = phrase * 16  # in eighths
        end = pos + 16
        for length, step in zip(rhythm, steps):
            bar = min(bars - 1, pos // 8)
            chord = CHORDS[section_chords[bar]]
            step = max(-2, min(2, step))
            base = note if in_scale(note) else note + 1
            if pos % 8 == 0 or length >= 3:
                # strong beats and long notes land on the chord
                target = nearest_chord_tone(scale_step(base, step), chord)
            else:
                # weak beats move by one scale step: passing and neighbour tones
                target = scale_step(base, (step > 0) - (step < 0)) if step else base
            low, high = (62, 79) if not octave_lift else (69, 86)
            if not low <= target <= high:
                # turn back at the edge of the range instead of leaping an octave
                target = scale_step(base, -1 if target > high else 1)
            while target < low:
                target += 12
            while target > high:
                target -= 12
            note = target
            if kind == 3 and pos + length >= end:
                length = end - pos  # hold the phrase's last note to the phrase end
            notes.append((pos / 2, length / 2, note))
            pos += length
            if pos >= end:
                break
        # a breath between phrases: shorten the last note a little
        if notes:
            s, l, n = notes[-1]
            notes[-1] = (s, max(0.5, l - 0.25), n)
    return notes


def compose():
    """The score: list of (instrument, start seconds, length seconds, notes, gain)."""
    events = []
    bar_index = 0
    for name, chords, with_melody, arp, seed in SECTIONS:
        start_bar = bar_index
        for i, ch in enumerate(chords):
            t = (start_bar + i) * BAR
            tones = CHORDS[ch]
            events.append(("pad", t, BAR + 0.25, tones[1:], 0.09))
            root = tones[0]
            events.append(("bass", t, BEAT * 1.8, [root - 12 if root >= 48 else root], 0.32))
            if arp != "slow" or name != "intro":
                events.append(("bass", t + 2 * BEAT, BEAT * 1.6, [root - 12 + (7 if i % 2 else 0) if root >= 48 else root + (7 if i % 2 else 0)], 0.24))
            arp_tones = [tones[0] + 12] + [n + 12 for n in tones[1:]]
            for eighth, idx in ARPEGGIOS[arp]:
                n = arp_tones[idx % len(arp_tones)]
                if name == "A3" and eighth == 7:
                    n += 12
                events.append(("bell", t + eighth * BEAT / 2, 1.4, [n], 0.11 if arp != "slow" else 0.14))
        if with_melody:
            lift = name == "A3"
            for beat, length, note in melody_for(chords, seed, lift):
                instrument = "flute" if name != "C" else "bellmelody"
                events.append((instrument, start_bar * BAR + beat * BEAT, length * BEAT, [note],
                               0.2 if instrument == "flute" else 0.22))
        bar_index += len(chords)
    return events, bar_index * BAR


def render_score(events, total, tail):
    n = int(round((total + tail) * RATE))
    left = np.zeros(n)
    right = np.zeros(n)
    cache = {}
    for instrument, start, length, notes, gain in events:
        key = (instrument, round(length, 3), tuple(notes))
        if key not in cache:
            if instrument == "pad":
                cache[key] = pad([midi_hz(x) for x in notes], length)
            elif instrument == "bass":
                s = bass(midi_hz(notes[0]), length)
                cache[key] = (s, s)
            elif instrument == "bell":
                s = bell(midi_hz(notes[0]), length, 0.7)
                cache[key] = (s * 0.8, s * 1.0)  # a touch to the right
            elif instrument == "bellmelody":
                s = bell(midi_hz(notes[0]), max(1.2, length), 1.0)
                cache[key] = (s, s * 0.85)
            elif instrument == "flute":
                s = flute(midi_hz(notes[0]), length)
                cache[key] = (s, s * 0.8)  # a touch to the left
        l_sig, r_sig = cache[key]
        place(left, start, l_sig, gain)
        place(right, start, r_sig, gain)
    return left, right


def read_wav(path):
    with wave.open(path, "rb") as w:
        channels = w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return data.reshape(-1, channels).T


def render(work_dir):
    """Writes the finished loop; returns (path, ogg quality, sox effects)."""
    events, total = compose()
    tail = 4.0
    left, right = render_score(events, total, tail)
    dry = os.path.join(work_dir, "music.dry.wav")
    write_wav(dry, [left, right])
    wet = os.path.join(work_dir, "music.wet.wav")
    subprocess.run(["sox", "-D", "-V1", dry, wet, "reverb", "45", "50", "90", "100", "12", "highpass", "40",
                    "gain", "-n", "-3"], check=True)
    channels = read_wav(wet)
    # fold the tail past the loop's end onto its start
    loop_len = int(round(total * RATE))
    looped = channels[:, :loop_len].copy()
    overflow = channels[:, loop_len:]
    looped[:, :overflow.shape[1]] += overflow
    path = os.path.join(work_dir, "music.wav")
    write_wav(path, [looped[0], looped[1]])
    return path, 1, []
