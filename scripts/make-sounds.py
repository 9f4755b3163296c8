#!/usr/bin/env python3
"""Writes the game's sounds: short 16-bit mono WAV files made from sine tones, sweeps and shaped noise.

Every sound is computed from a fixed seed, so running the script again gives the same bytes.
Usage: scripts/make-sounds.py [output-folder]   (default: assets/Resources/Sounds)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(t, length, attack=0.005, release=0.05):
    """Rises over `attack`, falls over `release` at the end: no clicks at either edge."""
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        w.writeframes(frames)
    print(path)


def button():
    """A short bright click: two quick tones."""
    length = 0.08
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        f = 1800 if t < 0.03 else 1200
        out.append(0.5 * envelope(t, length, 0.002, 0.03) * math.sin(2 * math.pi * f * t))
    return out


def gold():
    """A coin: a rising major arpeggio with a ringing tail."""
    length = 0.6
    notes = [(0.0, 988), (0.07, 1319), (0.14, 1976)]
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        s = 0.0
        for start, f in notes:
            if t >= start:
                u = t - start
                s += 0.3 * math.exp(-u * 6) * math.sin(2 * math.pi * f * u)
        out.append(s * envelope(t, length, 0.002, 0.1))
    return out


def laser():
    """A humming beam that loops seamlessly: whole cycles of every partial in exactly one second."""
    length = 1.0
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        wobble = 0.5 + 0.5 * math.sin(2 * math.pi * 6 * t)
        s = 0.35 * math.sin(2 * math.pi * 220 * t) + 0.15 * math.sin(2 * math.pi * 660 * t) * wobble
        s += 0.08 * math.sin(2 * math.pi * 1320 * t)
        out.append(s)
    return out


def boom(seed, length, low, high, noise):
    """A strike: a falling sweep under a burst of low-passed noise."""
    rng = random.Random(seed)
    out, phase, smooth = [], 0.0, 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        f = high * (low / high) ** (t / length)
        phase += 2 * math.pi * f / RATE
        smooth += 0.08 * (rng.uniform(-1, 1) - smooth)
        decay = math.exp(-t * 5 / length)
        out.append(envelope(t, length, 0.003, 0.08) * decay * (0.5 * math.sin(phase) + noise * smooth * 3))
    return out


def music_loop():
    """Four bars of a calm arpeggio over a bass note, in whole beats so that it loops."""
    beat = 0.25
    chords = [[220, 277, 330], [196, 247, 294], [175, 220, 262], [196, 247, 294]]
    out = []
    for bar, chord in enumerate(chords):
        for step in range(4):
            f = chord[step % 3] * (2 if step == 3 else 1)
            bass = chord[0] / 2
            for i in range(int(beat * RATE)):
                t = i / RATE
                s = 0.22 * math.exp(-t * 3) * math.sin(2 * math.pi * f * t)
                s += 0.12 * math.sin(2 * math.pi * bass * (t + step * beat))
                out.append(s * envelope(t, beat, 0.01, 0.02))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "Resources", "Sounds")
    os.makedirs(folder, exist_ok=True)
    write(folder, "button", button())
    write(folder, "gold", gold())
    write(folder, "Laser", laser())
    write(folder, "boom_stone", boom(1, 0.5, 60, 400, 0.5))
    write(folder, "boom_missile", boom(2, 0.7, 50, 900, 0.7))
    write(folder, "boom_moon", boom(3, 1.4, 30, 250, 0.9))
    write(folder, "music_loop", music_loop())


if __name__ == "__main__":
    main()
