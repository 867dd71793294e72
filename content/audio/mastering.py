"""Levels of the finished sounds. The game plays the music and its effects at
full gain, one on top of the other, so the levels here are what keeps every
mix below full scale: the music peaks at MUSIC_PEAK_DB and each effect at or
below EFFECT_CEILING_DB, whose sum stays 1.4 dB under full scale (room for
Vorbis, whose decoded peaks land a little off the source's). Within that
ceiling the effects share one loudness, so none of them stands out or drowns.

Loudness here is the RMS of a sound's loudest 50 ms (both channels folded to
one): the effects are short, and what a player hears of them is their burst.
"""

import wave

import numpy as np

RATE = 44100
MUSIC_PEAK_DB = -7.5
EFFECT_CEILING_DB = -7.4
# The paint stroke has the highest peak for its loudness (10.6 dB): at this
# loudness its peak meets the ceiling, and every other effect stays under it.
EFFECT_LOUDNESS_DB = -18.0
LOUDNESS_WINDOW = RATE // 20


def read_pcm(path):
    """Channels as rows of floats in -1..1, and the sample rate."""
    with wave.open(path, "rb") as w:
        channels, rate = w.getnchannels(), w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768
    return data.reshape(-1, channels).T, rate


def write_pcm(path, channels, rate):
    pcm = np.clip(np.round(channels.T * 32768), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels.shape[0])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def decibels(value):
    return 20 * np.log10(max(value, 1e-9))


def peak_db(channels):
    return decibels(float(np.max(np.abs(channels))))


def loudness_db(channels):
    mono = channels.mean(axis=0)
    window = min(LOUDNESS_WINDOW, len(mono))
    energy = np.convolve(mono * mono, np.ones(window) / window, mode="valid")
    return 10 * np.log10(max(float(energy.max()), 1e-18))


def gain_db(channels, is_music):
    if is_music:
        return MUSIC_PEAK_DB - peak_db(channels)
    return min(EFFECT_LOUDNESS_DB - loudness_db(channels), EFFECT_CEILING_DB - peak_db(channels))


def master(path, is_music):
    """Rescales the 16-bit WAV at `path` in place to its level."""
    channels, rate = read_pcm(path)
    write_pcm(path, channels * 10 ** (gain_db(channels, is_music) / 20), rate)
