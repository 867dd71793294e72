"""Small additive synthesiser: every instrument is a sum of sine partials
under an envelope, computed with numpy at 44.1 kHz. Deterministic: no clock,
randomness only from generators the callers seed."""

import wave

import numpy as np

RATE = 44100


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def times(duration):
    return np.arange(int(round(duration * RATE))) / RATE


def silence(duration):
    return np.zeros(len(times(duration)))


def adsr(n, attack, decay, sustain, release):
    """Envelope of n samples: rise, fall to the sustain level, hold, fade out."""
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    r = max(1, int(release * RATE))
    env = np.full(n, float(sustain))
    a = min(a, n)
    env[:a] = np.linspace(0, 1, a, endpoint=False)
    d_end = min(n, a + d)
    if d_end > a:
        env[a:d_end] = np.linspace(1, sustain, d_end - a, endpoint=False)
    r = min(r, n)
    env[n - r:] *= np.linspace(1, 0, r)
    return env


def partials(freq, t, amps, detune=0.0, phase=0.0):
    out = np.zeros_like(t)
    for k, amp in enumerate(amps, start=1):
        if amp == 0 or freq * k > RATE / 2.2:
            continue
        out += amp * np.sin(2 * np.pi * freq * k * (1 + detune) * t + phase * k)
    return out


def bell(freq, duration, bright=1.0):
    """Music-box / glockenspiel: inharmonic partials, each decaying on its own."""
    t = times(duration)
    ratios = [(1.0, 1.0, 1.2), (2.0, 0.45 * bright, 0.6), (3.01, 0.22 * bright, 0.35), (4.16, 0.12 * bright, 0.22),
              (5.43, 0.06 * bright, 0.15)]
    out = np.zeros_like(t)
    for ratio, amp, tau in ratios:
        if freq * ratio < RATE / 2.2:
            out += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t / (tau * duration ** 0.5))
    attack = min(len(t), int(0.004 * RATE))
    out[:attack] *= np.linspace(0, 1, attack)
    out[-64:] *= np.linspace(1, 0, 64)
    return out


def flute(freq, duration, vibrato=0.004):
    t = times(duration)
    vib = 1 + vibrato * np.sin(2 * np.pi * 5.2 * t) * np.clip((t - 0.15) / 0.3, 0, 1)
    phase = 2 * np.pi * freq * np.cumsum(vib) / RATE
    out = np.sin(phase) + 0.22 * np.sin(2 * phase) + 0.06 * np.sin(3 * phase)
    return out * adsr(len(t), 0.05, 0.15, 0.8, min(0.12, duration * 0.4))


def pad(freqs, duration, attack=0.7, release=0.9):
    """Soft chord: two slightly detuned voices of a mellow harmonic series per
    note; returns (left, right) so the detune spreads across the stereo field."""
    t = times(duration)
    amps = [1.0, 0.35, 0.18, 0.08, 0.04]
    left = np.zeros_like(t)
    right = np.zeros_like(t)
    for i, f in enumerate(freqs):
        left += partials(f, t, amps, detune=-0.0018, phase=0.3 * i)
        right += partials(f, t, amps, detune=0.0018, phase=0.7 * i)
    env = adsr(len(t), attack, 0.5, 0.85, release)
    return left * env, right * env


def bass(freq, duration):
    t = times(duration)
    out = partials(freq, t, [1.0, 0.35, 0.1])
    return out * adsr(len(t), 0.01, duration * 0.6, 0.5, min(0.15, duration * 0.5))


def noise(duration, rng):
    return rng.standard_normal(int(round(duration * RATE)))


def lowpass(signal, cutoff):
    """One-pole low-pass, vectorised through an exponential-filter convolution
    of finite length (exact enough for effect sounds)."""
    alpha = np.exp(-2 * np.pi * cutoff / RATE)
    length = int(min(len(signal), 8 * RATE / (2 * np.pi * cutoff) + 1))
    kernel = (1 - alpha) * alpha ** np.arange(length)
    return np.convolve(signal, kernel)[: len(signal)]


def place(buffer, start, signal, gain=1.0):
    """Mixes signal into buffer from sample `start`, clipping at the end."""
    i = int(round(start * RATE))
    if i >= len(buffer):
        return
    n = min(len(signal), len(buffer) - i)
    buffer[i:i + n] += gain * signal[:n]


def write_wav(path, channels):
    """Writes mono (one array) or stereo (two arrays) as 16-bit PCM, scaled so
    the peak is at -1 dBFS."""
    if isinstance(channels, np.ndarray):
        channels = [channels]
    peak = max(float(np.max(np.abs(c))) for c in channels) or 1.0
    scale = 0.89 / peak
    data = np.stack([c * scale for c in channels], axis=1) if len(channels) > 1 else channels[0] * scale
    pcm = np.clip(np.round(data * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
